/*
 * Runs a test body on a thread of its own and then waits for the process to get back to the
 * threads it had before. The thread ids are listed first, the body's thread is joined, and the
 * list is taken again after short sleeps until nothing new is left or the patience runs out. A
 * failure is told on stderr and makes the result nonzero.
 */
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <set>
#include <thread>

#include "stray_threads.h"

namespace wrenfold::testing_support {

namespace {

constexpr ULONGLONG kPatienceMs = 30000;

// The process's threads other than the calling one; nullopt when they
// cannot be listed.
std::optional<std::set<DWORD>> OtherThreads() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return std::nullopt;
    std::set<DWORD> ids;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        // The snapshot holds the threads of the whole system, so the owner has to be compared.
        if (entry.th32OwnerProcessID == GetCurrentProcessId() && entry.th32ThreadID != GetCurrentThreadId()) {
            ids.insert(entry.th32ThreadID);
        }
        // A call can overwrite the size with the number of bytes it filled in.
        entry.dwSize = sizeof entry;
    }
    CloseHandle(snapshot);
    return ids;
}

// Threads of `now` that were not there `before`.
std::set<DWORD> Begun(const std::set<DWORD>& before, const std::set<DWORD>& now) {
    std::set<DWORD> begun;
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::inserter(begun, begun.end()));
    return begun;
}

int Fail(int result, const char* why) {
    std::fprintf(stderr, "wrenfold tests: %s\n", why);
    std::fflush(stderr);
    // A body's 3 stays 3, and a 0 becomes 1.
    return result != 0 ? result : 1;
}

}  // namespace

int RunWithoutStrayThreads(ProgramBody body, int argc, char** argv) {
    const auto before = OtherThreads();
    if (!before) return Fail(1, "cannot list the process's threads");
    int result = 1;
    // The join comes before `result` is read, so no lock is needed. The body's own thread is not
    // in `before` either, so it counts as stray while a snapshot still lists it.
    std::thread([&] { result = body(argc, argv); }).join();

    const ULONGLONG deadline = GetTickCount64() + kPatienceMs;
    for (;;) {
        const auto now = OtherThreads();
        if (!now) return Fail(result, "cannot list the process's threads");
        const std::set<DWORD> stray = Begun(*before, *now);
        if (stray.empty()) return result;
        if (GetTickCount64() >= deadline) {
            char why[96];
            std::snprintf(why, sizeof why, "%u thread(s) still alive %u s after the tests ended",
                          static_cast<unsigned>(stray.size()), static_cast<unsigned>(kPatienceMs / 1000));
            return Fail(result, why);
        }
        Sleep(1);
    }
}

}  // namespace wrenfold::testing_support
