// Programs as processes of the device: CreateProcessW starts a registered
// program's host executable (the device's root and the program's handset
// path in its environment), OpenProcess gives a handle to a running one.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "device_windows.h"
#include "handset/handset.h"
#include "handset/test/programs.h"
#include "kernel_object.h"
#include "platform/user/services/service_records.h"
#include "process_handles.h"
#include "program_registry.h"

// POSIX leaves this declaration to the program. Spawn reads it to build the child's environment.
extern char **environ;

namespace handset::ipc {

namespace {

// Holds its own copy of the path, so a handle can still name the executable after the program has
// ended and left the device's table.
class ProcessObject final : public handset::kernel::KernelObject {
public:
    ProcessObject(std::int32_t pid, std::u16string path) : pid(pid), path(std::move(path)) {}
    const char *TypeName() const override { return "process"; }
    const std::int32_t pid;
    const std::u16string path;
};

// The first thread of a started program: only closed.
class ProcessThreadObject final : public handset::kernel::KernelObject {
public:
    const char *TypeName() const override { return "process thread"; }
};

// Exit statuses of the programs this process started, reaped by a thread
// each so no finished program lingers as a zombie that looks alive.
struct Children {
    std::mutex lock;
    std::condition_variable ended;
    // Entries stay after they are read, so a program can be waited for repeatedly or long after it
    // ended. A later child with the same id overwrites the old status.
    std::map<std::int32_t, int> status;  // pid -> exit status, once ended
};

Children &TheChildren()
{
    // Not destroyed at exit, because detached Reap threads may still be using it.
    static auto *children = new Children;
    return *children;
}

void Reap(std::int32_t pid)
{
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait before the child ends, so it is resumed.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        Children &c = TheChildren();
        std::lock_guard lock(c.lock);
        // An exit status is kept as it is; death by a signal becomes 128 plus its number, so
        // SIGKILL (9) gives 137.
        c.status[pid] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        c.ended.notify_all();
    }).detach();
}

// The command line back into arguments: one blank between them, an argument
// in double quotes keeps its blanks (the way the program entry joins them).
std::vector<std::string> SplitCommandLine(const std::u16string &line)
{
    std::vector<std::string> args;
    if (line.empty()) return args;
    std::size_t i = 0;
    while (true) {
        std::u16string arg;
        if (i < line.size() && line[i] == u'"') {
            // A quote closes the argument only before a blank or at the end of the line, so quotes
            // inside survive: "a"b" yields a"b.
            std::size_t close = line.find(u'"', i + 1);
            while (close != std::u16string::npos && close + 1 < line.size() && line[close + 1] != u' ')
                close = line.find(u'"', close + 1);
            if (close != std::u16string::npos) {
                arg = line.substr(i + 1, close - i - 1);
                i = close + 1;
            }
        }
        // Searched from after the closing quote, which passes over blanks inside the argument. For
        // "My Doc.txt" -p, i is 12 here, the blank is found at 12 and the next argument starts at
        // 13.
        std::size_t blank = line.find(u' ', i);
        // Also reached when a quote is never closed: the text up to the next blank is then taken
        // with its quote mark. Two blanks in a row give an empty argument.
        if (arg.empty()) arg = line.substr(i, blank == std::u16string::npos ? std::u16string::npos : blank - i);
        args.push_back(handset::text::ToUtf8(arg));
        if (blank == std::u16string::npos) break;
        i = blank + 1;
    }
    return args;
}

// Shared by CreateProcessW and StartProgram. Sets *pid on success and *error on failure, and
// leaves the last error to the callers.
bool Spawn(const std::u16string &path, const std::u16string &commandLine, const std::vector<std::string> &extra,
           std::int32_t *pid, DWORD *error)
{
    std::string host;
    if (!HostFileOf(path, &host)) {
        *error = ERROR_FILE_NOT_FOUND;
        return false;
    }
    std::string root = handset::device::Root();
    // The host file becomes argument 0; the command line supplies the ones after it.
    std::vector<std::string> args{host};
    for (auto &a : SplitCommandLine(commandLine)) args.push_back(a);
    std::vector<std::string> env;
    for (char **e = environ; e && *e; ++e) {
        std::string entry = *e;
        // The inherited values describe this program. They are left out so that the child does not
        // find two entries of one name.
        if (entry.rfind("HANDSET_ROOT=", 0) == 0 || entry.rfind("HANDSET_PROGRAM=", 0) == 0) continue;
        env.push_back(entry);
    }
    env.push_back("HANDSET_ROOT=" + root);
    env.push_back("HANDSET_PROGRAM=" + handset::text::ToUtf8(path));
    for (auto &e : extra) env.push_back(e);
    // Built once args and env have stopped growing, since adding a string could move the others
    // and leave these pointers dangling. Both lists must end in a null pointer.
    std::vector<char *> argv, envp;
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    // Takes the host path as given, without a search through PATH, and returns the error number
    // instead of setting errno.
    int rc = posix_spawn(&child, host.c_str(), nullptr, nullptr, argv.data(), envp.data());
    if (rc != 0) {
        *error = ERROR_FILE_INVALID;
        return false;
    }
    *pid = child;
    Reap(child);
    return true;
}

} // namespace

bool ProcessHandlePath(HANDLE handle, std::u16string *path)
{
    auto process = handset::kernel::GetHandleObjectAs<ProcessObject>(handle);
    if (!process) return false;
    if (path) *path = process->path;
    return true;
}

std::u16string StartedAsPath()
{
    const char *path = getenv("HANDSET_PROGRAM");
    return path ? handset::text::ToUtf16(path) : std::u16string();
}

} // namespace handset::ipc

using namespace handset::ipc;

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
                    LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION processInformation)
{
    // Unsupported options are refused up front, before a process exists.
    if (!applicationName || processAttributes || threadAttributes || inheritHandles || creationFlags || environment ||
        currentDirectory || startupInfo)
        HANDSET_UNSUPPORTED("CreateProcessW", "a handset path, the arguments and NULL or 0 for the rest",
                            ERROR_INVALID_PARAMETER, FALSE);
    std::u16string path = applicationName;
    std::u16string line = commandLine ? std::u16string(commandLine) : std::u16string();
    std::int32_t pid = 0;
    DWORD error = 0;
    bool started = Spawn(path, line, {}, &pid, &error);
    // Failed starts are recorded too, with their error; a successful one carries 0.
    handset::user::RecordProcessStart({path, line, started, started ? 0u : error});
    if (!started) {
        SetLastError(error);
        return FALSE;
    }
    if (processInformation) {
        // Two separate handles, which the caller closes. Without processInformation none are made,
        // and the program is still reaped when it ends, since that does not depend on a handle.
        processInformation->hProcess = handset::kernel::AddHandle(std::make_shared<ProcessObject>(pid, path));
        processInformation->hThread = handset::kernel::AddHandle(std::make_shared<ProcessThreadObject>());
        processInformation->dwProcessId = static_cast<DWORD>(pid);
        processInformation->dwThreadId = 0;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId)
{
    (void)access;  // every program may look at every other
    if (inheritHandle) HANDSET_UNSUPPORTED("OpenProcess", "inherited handles", ERROR_INVALID_PARAMETER, nullptr);
    ProgramRecord program;
    // Finds programs that have registered in the device's table. One that was just started is
    // unknown until it does so, and opening it fails until then.
    if (!FindProgramByProcess(static_cast<std::int32_t>(processId), &program)) {
        if (static_cast<std::int32_t>(processId) != ThisProcessId()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // This process may open itself without being registered; its path then comes from how it
        // was started or, failing that, from its module name.
        program.path = StartedAsPath();
        if (program.path.empty()) {
            WCHAR own[MAX_PATH] = {};
            GetModuleFileNameW(nullptr, own, MAX_PATH);
            program.path = own;
        }
    }
    return handset::kernel::AddHandle(
        std::make_shared<ProcessObject>(static_cast<std::int32_t>(processId), program.path));
}

namespace handset::test {

bool RegisterProgram(const std::u16string &handsetPath, const std::string &hostFile, std::string *error)
{
    return RegisterProgramPath(handsetPath, hostFile, error);
}

bool ProgramHostFile(const std::u16string &handsetPath, std::string *hostFile)
{
    return HostFileOf(handsetPath, hostFile);
}

// Starts a program as CreateProcessW does, but makes no handles and records no start. The last
// error is set only on failure.
bool StartProgram(const std::u16string &handsetPath, const std::u16string &commandLine, DWORD *processId,
                  const std::vector<std::string> &extraEnvironment)
{
    std::int32_t pid = 0;
    DWORD error = 0;
    if (!Spawn(handsetPath, commandLine, extraEnvironment, &pid, &error)) {
        SetLastError(error);
        return false;
    }
    if (processId) *processId = static_cast<DWORD>(pid);
    return true;
}

bool WaitForProgramExit(DWORD processId, DWORD milliseconds, int *exitStatus)
{
    Children &c = TheChildren();
    std::unique_lock lock(c.lock);
    auto pid = static_cast<std::int32_t>(processId);
    // The condition is checked before waiting, so a program that has already ended returns at once
    // and 0 milliseconds just polls. A process this one did not start gets no status here, so
    // waiting for it runs into the timeout.
    bool done = c.ended.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return c.status.count(pid) > 0; });
    if (done && exitStatus) *exitStatus = c.status[pid];
    return done;
}

// The program cannot clean up after SIGKILL; its table entries go when a program next locks the
// table.
void KillProgram(DWORD processId) { kill(static_cast<pid_t>(processId), SIGKILL); }

std::vector<RunningProgram> RunningPrograms()
{
    std::vector<RunningProgram> out;
    // 0 when no program has been in front; listed serials are not 0, so then none is marked as
    // front.
    std::uint32_t front = FrontProgram();
    for (const auto &p : DevicePrograms())
        out.push_back({static_cast<DWORD>(p.processId), p.path, p.serial == front});
    return out;
}

} // namespace handset::test
