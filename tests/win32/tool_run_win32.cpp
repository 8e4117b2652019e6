/*
 * Runs a program with chosen standard handles and waits for it, and builds on that a run whose
 * input and output are strings. RunTool puts the input into a file in the work folder, opens that
 * and two output files as inheritable handles, and hands them to RunProcess. Once the process has
 * ended the handles are closed, the outputs read back and the files deleted.
 */
#include <windows.h>

#include "test_support.h"
#include "tool_run.h"
#include "tool_run_win32.h"

namespace wrenfold::testing_support {

namespace {

// One argument as CommandLineToArgvW and the C runtime split it back.
void AppendQuoted(std::string& line, const std::string& arg) {
    line += '"';
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as escapes only before a quote. One backslash and a quote become 2 * 1
        // + 1 = 3 backslashes and the quote; before other characters the run stays as it is.
        if (c == '"') backslashes = 2 * backslashes + 1;
        line.append(backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, '\\');
    line += '"';
}

HANDLE OpenInheritable(const std::string& path, bool write) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int RunProcess(const std::string& program, const std::vector<std::string>& args, HANDLE in, HANDLE out, HANDLE err,
               const std::string& workDir, const std::function<bool()>& keepGoing) {
    std::string line;
    AppendQuoted(line, program);
    for (const std::string& arg : args) {
        line += ' ';
        AppendQuoted(line, arg);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // A handle that failed to open ends here as -1, without a launch.
    const BOOL started = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
                         CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        workDir.c_str(), &startup, &process);
    if (!started) return -1;
    bool stopped = false;
    // Without `keepGoing` the wait is endless and cannot time out, so the empty function is not
    // called.
    while (WaitForSingleObject(process.hProcess, keepGoing ? 50 : INFINITE) == WAIT_TIMEOUT) {
        if (!keepGoing()) {
            TerminateProcess(process.hProcess, 255);
            // TerminateProcess does not wait for the end, so this does.
            WaitForSingleObject(process.hProcess, INFINITE);
            stopped = true;
            break;
        }
    }
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return stopped ? -1 : static_cast<int>(status);
}

ToolResult RunTool(const std::string& tool, const std::vector<std::string>& args, const std::string& input,
                   const std::string& workDir) {
    ToolResult result;
    const std::string inPath = workDir + "\\.tool-in";
    const std::string outPath = workDir + "\\.tool-out";
    const std::string errPath = workDir + "\\.tool-err";
    WriteFile(inPath, input);
    HANDLE in = OpenInheritable(inPath, false);
    HANDLE out = OpenInheritable(outPath, true);
    HANDLE err = OpenInheritable(errPath, true);
    result.Status = RunProcess(BinDir() + "\\" + tool + ".exe", args, in, out, err, workDir);
    // The handles do not share deletion, so DeleteFileA below would fail while they are open.
    for (HANDLE h : {in, out, err}) {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    result.Out = ReadFile(outPath);
    for (const char c : ReadFile(errPath)) {
        if (c != '\r') result.Err += c;
    }
    for (const std::string& path : {inPath, outPath, errPath}) DeleteFileA(path.c_str());
    return result;
}

}  // namespace wrenfold::testing_support
