// The message boxes' test hook.
#include <algorithm>
#include <deque>
#include <mutex>

#include "box_hook.h"

namespace handset::user {

namespace {

// Holds what a test uses to answer and inspect message boxes, together with the list of boxes now
// open. A box is recorded with answer 0, joins the open list, asks HookAnswer what to do, leaves
// the list and has its final answer written back by index. One mutex guards all of this state.
// Hooking and unhooking clear only the script and the record; the responder, the first-answer mode
// and the open list are cleared by ResetBoxes.
struct HookState {
    std::mutex lock;
    bool hooked = false;
    std::deque<int> script;
    std::vector<handset::test::MessageBoxRecord> record;
    std::function<int(const handset::test::MessageBoxRecord &)> responder;
    bool firstAnswer = false;
    std::vector<std::shared_ptr<OpenBox>> open;
};

HookState &Hook()
{
    static auto *state = new HookState;
    return *state;
}

} // namespace

// The result is the position for a later RecordAnswer, or -1 when no hook is installed and nothing
// was stored.
int RecordBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    HookState &h = Hook();
    std::lock_guard lock(h.lock);
    if (!h.hooked) return -1;
    h.record.push_back({owner, text ? text : u"", caption ? caption : u"", type, 0});
    return static_cast<int>(h.record.size()) - 1;
}

void RecordAnswer(int index, int answer)
{
    HookState &h = Hook();
    std::lock_guard lock(h.lock);
    // Ignores the -1 of an unrecorded box, and a position that no longer exists because the record
    // was cleared while the box was open.
    if (index >= 0 && static_cast<std::size_t>(index) < h.record.size()) h.record[index].answer = answer;
}

bool HookInstalled()
{
    HookState &h = Hook();
    std::lock_guard lock(h.lock);
    return h.hooked;
}

// The first source that applies wins: script, first-answer mode, responder, default button. A
// result of 0 leaves the box open, whether it means no hook or comes from the script or responder.
int HookAnswer(const handset::test::MessageBoxRecord &box, int defaultAnswer, int firstAnswer)
{
    std::function<int(const handset::test::MessageBoxRecord &)> responder;
    {
        HookState &h = Hook();
        std::lock_guard lock(h.lock);
        if (!h.hooked) return 0;
        if (!h.script.empty()) {
            int answer = h.script.front();
            h.script.pop_front();
            return answer;
        }
        if (h.firstAnswer) return firstAnswer;
        if (!h.responder) return defaultAnswer;
        // Copied so that it can be called after the lock is released. The mutex is not recursive,
        // so a responder that called RecordedMessageBoxes under the lock would hang.
        responder = h.responder;
    }
    return responder(box);
}

void AddOpenBox(const std::shared_ptr<OpenBox> &box)
{
    HookState &h = Hook();
    std::lock_guard lock(h.lock);
    h.open.push_back(box);
}

void RemoveOpenBox(const std::shared_ptr<OpenBox> &box)
{
    HookState &h = Hook();
    std::lock_guard lock(h.lock);
    h.open.erase(std::remove(h.open.begin(), h.open.end(), box), h.open.end());
}

std::vector<std::shared_ptr<OpenBox>> OpenBoxes()
{
    HookState &h = Hook();
    std::lock_guard lock(h.lock);
    // The copy can be walked without the lock, and its shared pointers keep each box alive even if
    // it is removed meanwhile.
    return h.open;
}

void ResetBoxes()
{
    HookState &h = Hook();
    std::lock_guard lock(h.lock);
    h.responder = nullptr;
    h.firstAnswer = false;
    h.open.clear();
}

} // namespace handset::user

namespace handset::test {

using handset::user::Hook;

void HookMessageBoxes()
{
    auto &h = handset::user::Hook();
    std::lock_guard lock(h.lock);
    h.hooked = true;
    h.script.clear();
    h.record.clear();
}

void UnhookMessageBoxes()
{
    auto &h = handset::user::Hook();
    std::lock_guard lock(h.lock);
    h.hooked = false;
    h.script.clear();
    h.record.clear();
}

void ScriptMessageBoxAnswers(const std::vector<int> &answers)
{
    auto &h = handset::user::Hook();
    std::lock_guard lock(h.lock);
    h.script.insert(h.script.end(), answers.begin(), answers.end());
}

std::vector<MessageBoxRecord> RecordedMessageBoxes()
{
    auto &h = handset::user::Hook();
    std::lock_guard lock(h.lock);
    return h.record;
}

void SetMessageBoxResponder(std::function<int(const MessageBoxRecord &)> responder)
{
    auto &h = handset::user::Hook();
    std::lock_guard lock(h.lock);
    h.responder = std::move(responder);
    // HookAnswer looks at this mode before the responder, so leaving it set would keep the new
    // responder from being asked.
    h.firstAnswer = false;
}

void AnswerMessageBoxesWithFirstAnswer()
{
    auto &h = handset::user::Hook();
    std::lock_guard lock(h.lock);
    h.responder = nullptr;
    h.firstAnswer = true;
}

void ClearMessageBoxResponder()
{
    auto &h = handset::user::Hook();
    std::lock_guard lock(h.lock);
    h.responder = nullptr;
    h.firstAnswer = false;
}

} // namespace handset::test
