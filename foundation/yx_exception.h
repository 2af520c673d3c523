// The error object of all the system's own code: a message id, four codes
// (component, place, step, extra), a text built on first use, and the
// auto-delete flag. Its layout is shared between modules: an error raised in
// one library is read and deleted by another module's handler, through the
// virtual operations of the raising module.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "handset/types.h"

class CYxException {
public:
    // Characters of the text, the terminating NUL included.
    static constexpr UINT kTextChars = 520;

    // formatNow 0 (what every site passes) leaves the text to be built on
    // first use, without the arguments; non-zero formats the loaded string
    // with them at once.
    explicit CYxException(DWORD messageId, DWORD code1 = 0, DWORD code2 = 0, DWORD code3 = 0,
                          DWORD code4 = 0, BOOL formatNow = FALSE, ...);

    // Refills the object in place for a new error, text emptied first; the
    // auto-delete flag stays as it is. For errors passed back through an
    // out-parameter.
    void Set(DWORD messageId, DWORD code1 = 0, DWORD code2 = 0, DWORD code3 = 0, DWORD code4 = 0,
             BOOL formatNow = FALSE, ...);

    // Destroys and frees the object when its auto-delete flag is set.
    void Delete();

    // Virtual slots, in this order.
    virtual ~CYxException();
    // Builds the text when it is empty (the string of the message id, else the
    // string 46001, then a line of the four codes when any is non-zero) and
    // copies at most maxChars - 1 characters and a NUL. FALSE for maxChars 0.
    virtual BOOL GetErrorMessage(LPWSTR buffer, UINT maxChars, UINT *reserved = nullptr);
    virtual DWORD GetMessageId();
    virtual DWORD GetCode4();

    // Allocated with the making module's allocation; the deleting destructor
    // frees with the same module's code.
    static void *operator new(std::size_t bytes);
    static void operator delete(void *block) noexcept;

    DWORD messageId;
    DWORD code1;   // component
    DWORD code2;   // place
    DWORD code3;   // step or library result
    DWORD code4;   // extra
    WCHAR text[kTextChars];
    BYTE autoDelete;

private:
    void Fill(DWORD messageId, DWORD code1, DWORD code2, DWORD code3, DWORD code4, BOOL formatNow,
              va_list args);
};

// The layout is an interface between modules.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(CYxException, messageId) == sizeof(void *));
static_assert(offsetof(CYxException, code1) == offsetof(CYxException, messageId) + 4);
static_assert(offsetof(CYxException, code2) == offsetof(CYxException, messageId) + 8);
static_assert(offsetof(CYxException, code3) == offsetof(CYxException, messageId) + 12);
static_assert(offsetof(CYxException, code4) == offsetof(CYxException, messageId) + 16);
static_assert(offsetof(CYxException, text) == offsetof(CYxException, messageId) + 20);
static_assert(offsetof(CYxException, autoDelete) ==
              offsetof(CYxException, text) + CYxException::kTextChars * sizeof(WCHAR));
static_assert(sizeof(void *) != 8 || sizeof(CYxException) == 1072);
#pragma GCC diagnostic pop
