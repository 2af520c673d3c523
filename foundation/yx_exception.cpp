/*
 * Fills an error object with a message id and four codes and turns them into text from the
 * module's string resources. The constructor and Set share Fill, which formats the text at once or
 * leaves it empty. GetErrorMessage builds an empty text on request and keeps it in the object, so
 * emptiness is the mark for "not built yet".
 */
#include "foundation/yx_exception.h"

#include "foundation/allocation.h"
#include "foundation/error_ids.h"
#include "foundation/module_object.h"
#include "handset/module.h"
#include "handset/text.h"

namespace {

constexpr UINT kScratchChars = 512;
constexpr const WCHAR *kCodesFormat = u"\n%lu:%lu:%lu:%lu";

bool AnyCode(const CYxException &e) { return e.code1 != 0 || e.code2 != 0 || e.code3 != 0 || e.code4 != 0; }

// Appends the line of the four codes, cut at the end of the text.
void AppendCodes(CYxException &e)
{
    // The room passed on counts the NUL: after 510 characters, 520 - 510 = 10 remain, so at most 9
    // characters of the code line fit.
    size_t length = wcslen(e.text);
    wnsprintfW(e.text + length, static_cast<int>(CYxException::kTextChars - length), kCodesFormat, e.code1,
               e.code2, e.code3, e.code4);
}

} // namespace

CYxException::CYxException(DWORD id, DWORD c1, DWORD c2, DWORD c3, DWORD c4, BOOL formatNow, ...)
    : messageId(0), code1(0), code2(0), code3(0), code4(0), text{}, autoDelete(TRUE)
{
    va_list args;
    va_start(args, formatNow);
    Fill(id, c1, c2, c3, c4, formatNow, args);
    va_end(args);
}

void CYxException::Set(DWORD id, DWORD c1, DWORD c2, DWORD c3, DWORD c4, BOOL formatNow, ...)
{
    va_list args;
    va_start(args, formatNow);
    Fill(id, c1, c2, c3, c4, formatNow, args);
    va_end(args);
}

// Takes a va_list because a variadic function cannot forward its own arguments; each caller pairs
// va_start with va_end around the call.
void CYxException::Fill(DWORD id, DWORD c1, DWORD c2, DWORD c3, DWORD c4, BOOL formatNow, va_list args)
{
    // Emptied first, so a reused object never shows an earlier error's text.
    text[0] = 0;
    messageId = id;
    code1 = c1;
    code2 = c2;
    code3 = c3;
    code4 = c4;
    if (!formatNow)
        return;
    WCHAR format[kScratchChars];
    // Loaded into a separate buffer, since the format must not overlap the text being written.
    if (LoadStringW(GetModuleResourceInstance(), messageId, format, kScratchChars) > 0) {
        wvnsprintfW(text, kTextChars, format, args);
        if (AnyCode(*this))
            AppendCodes(*this);
    }
    if (text[0] == 0)
        LoadStringW(GetModuleResourceInstance(), IDS_ERR_UNKNOWN, text, kTextChars);
}

void CYxException::Delete()
{
    // After the delete no member may be touched; with the flag clear, the object stays with its
    // owner.
    if (autoDelete)
        delete this;
}

CYxException::~CYxException() = default;

BOOL CYxException::GetErrorMessage(LPWSTR buffer, UINT maxChars, UINT * /*reserved*/)
{
    if (maxChars == 0 || buffer == nullptr)
        return FALSE;
    // Built only while empty, so reading the text twice gives the same text.
    if (text[0] == 0) {
        // The arguments were not kept, so format marks in the string appear as written.
        if (LoadStringW(GetModuleResourceInstance(), messageId, text, kTextChars) == 0)
            LoadStringW(GetModuleResourceInstance(), IDS_ERR_UNKNOWN, text, kTextChars);
        if (AnyCode(*this))
            AppendCodes(*this);
    }
    lstrcpynW(buffer, text, static_cast<int>(maxChars));
    return TRUE;
}

DWORD CYxException::GetMessageId() { return messageId; }

DWORD CYxException::GetCode4() { return code4; }

void *CYxException::operator new(std::size_t bytes) { return ModuleAllocate(bytes); }

void CYxException::operator delete(void *block) noexcept { ModuleFree(block); }
