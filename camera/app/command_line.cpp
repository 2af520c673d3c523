#include "camera/app/command_line.h"

#include "handset/text.h"

namespace {

struct Switch {
    const WCHAR *text;
    LONG code;
};

// Searched in this order: the first one found anywhere decides.
constexpr Switch kSwitches[] = {
    {u"/i", COMMAND_PHOTO},          {u"-i", COMMAND_PHOTO},
    {u"/v", COMMAND_VIDEO},          {u"-v", COMMAND_VIDEO},
    {u"/m", COMMAND_MESSAGING_VIDEO}, {u"-m", COMMAND_MESSAGING_VIDEO},
    {u"/p", COMMAND_FIXED_PHOTO},    {u"-p", COMMAND_FIXED_PHOTO},
    {u"/t", COMMAND_FRAME_PHOTO},    {u"-t", COMMAND_FRAME_PHOTO},
    {u"/c", COMMAND_REMOTE_SHUTTER}, {u"-c", COMMAND_REMOTE_SHUTTER},
};

void TrimQuotes(CWideString &text)
{
    int first = 0;
    int end = text.GetLength();
    while (first < end && text[first] == u'"') ++first;
    while (end > first && text[end - 1] == u'"') --end;
    text = text.Mid(first, end - first);
}

} // namespace

LONG ParseCommandLine(LPCWSTR text, CWideString &argument)
{
    if (text == nullptr || text[0] == 0) return COMMAND_NONE;

    LONG code = COMMAND_PHOTO;
    bool found = false;
    for (const Switch &s : kSwitches) {
        if (wcsstr(text, s.text) != nullptr) {
            code = s.code;
            found = true;
            break;
        }
    }
    // The argument starts after the line's first two characters, wherever the
    // switch was; the receiver of a hand-over never uses it.
    CWideString rest(found ? (wcslen(text) > 2 ? text + 2 : u"") : text);
    rest.TrimLeft();
    rest.TrimRight();
    TrimQuotes(rest);
    argument = rest;
    return code;
}
