// The message boxes' test hook: records, scripted answers and the responder
// (handset/test/msgbox.h, handset/test/control.h), and the boxes open now.
#pragma once

#include <functional>
#include <memory>

#include "handset/test/control.h"

namespace handset::user {

struct OpenBox;

// A box came up: recorded (when the hook is installed); returns its record's
// index, or -1.
int RecordBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
void RecordAnswer(int index, int answer);
bool HookInstalled();
// The hook's answer for a box that is up and active: the next scripted
// answer, else the responder's, else the box's default button; 0 leaves the
// box to its keys (no hook).
int HookAnswer(const handset::test::MessageBoxRecord &box, int defaultAnswer, int firstAnswer);

// Boxes open now in this program, oldest first.
void AddOpenBox(const std::shared_ptr<OpenBox> &box);
void RemoveOpenBox(const std::shared_ptr<OpenBox> &box);
std::vector<std::shared_ptr<OpenBox>> OpenBoxes();

struct OpenBox {
    HWND window = nullptr;
    handset::test::MessageBoxRecord record;
    int answers[3] = {0, 0, 0};  // first, second (0: none), cancel
    int defaultAnswer = 0;
    bool done = false;
    int answer = 0;
    bool looping = false;     // its modal loop runs
    bool wakePosted = false;  // a destroyed box's wake-up waits in the queue
};

// Ends the box with an answer (on its thread: posts to it).
bool AnswerBox(const std::shared_ptr<OpenBox> &box, int answer);

void ResetBoxes();

} // namespace handset::user
