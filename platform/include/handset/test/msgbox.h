// Test hook for message boxes: records every MessageBoxW while installed and
// answers from a script, else with the box's default button.
#pragma once

#include <string>
#include <vector>

#include "handset/types.h"

namespace handset::test {

struct MessageBoxRecord {
    HWND owner;
    std::u16string text;
    std::u16string caption;
    UINT type;
    int answer;
};

// Installs the hook with an empty record and script; boxes are no longer printed.
HANDSET_API void HookMessageBoxes();
// Removes it; boxes are printed and answered with their default button again.
HANDSET_API void UnhookMessageBoxes();
// The next boxes take these answers, in order; later ones the default button.
HANDSET_API void ScriptMessageBoxAnswers(const std::vector<int> &answers);
// The boxes shown since the hook was installed, oldest first.
HANDSET_API std::vector<MessageBoxRecord> RecordedMessageBoxes();

// The hook for one scope.
class MessageBoxHook {
public:
    MessageBoxHook() { HookMessageBoxes(); }
    ~MessageBoxHook() { UnhookMessageBoxes(); }
    MessageBoxHook(const MessageBoxHook &) = delete;
    MessageBoxHook &operator=(const MessageBoxHook &) = delete;
    void Answer(const std::vector<int> &answers) { ScriptMessageBoxAnswers(answers); }
    std::vector<MessageBoxRecord> Boxes() const { return RecordedMessageBoxes(); }
};

} // namespace handset::test
