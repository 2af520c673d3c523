#include "handset/kernel.h"

namespace {
// Initial-exec: the layer is loaded with the program, never by dlopen, and the
// TRY chain reads last error and TLS on every TRY.
__attribute__((tls_model("initial-exec"))) thread_local DWORD t_lastError = 0;
}

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD error) { t_lastError = error; }
