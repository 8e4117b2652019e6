// wrenfold-conv against inputs that change under it and inputs far larger
// than its blocks, through real pipes (POSIX only: a named pipe holds the
// tool at the first file while the test removes the second).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_support.h"

extern char** environ;

namespace wrenfold {
namespace {

using testing_support::BinDir;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

pid_t Spawn(const std::vector<std::string>& command, const std::string& outPath, const std::string& errPath,
            const std::string& workDir, const std::string& inPath = "/dev/null") {
    std::vector<std::string> args = command;
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int WaitStatus(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(ConvDisappearingInput, AFileRemovedBeforeItsTurnIsReportedAndTheRestKept) {
    TempDir dir;
    const std::string fifo = dir.Join("first");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    WriteFile(dir.Join("second"), "B");
    const pid_t tool = Spawn({BinDir() + "/wrenfold-conv", "-c", "-f", "utf-8", "-t", "utf-8", "first", "second", "-"},
                             dir.Join("out"), dir.Join("err"), dir.Path());
    ASSERT_GT(tool, 0);
    // Opening the pipe waits for the tool to open it: it is at its first
    // file, and the second is still there.
    const int writer = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(unlink(dir.Join("second").c_str()), 0);
    ASSERT_EQ(write(writer, "A\xC3\xA9", 3), 3);
    close(writer);
    EXPECT_EQ(WaitStatus(tool), 1);
    EXPECT_EQ(ReadFile(dir.Join("out")), "A\xC3\xA9");
    EXPECT_EQ(ReadFile(dir.Join("err")), "wrenfold-conv: second: cannot open: No such file or directory\n");
}

// A file whose name is as long as the system allows is replaced in place like
// any other: the new file beside it must not need a longer name.
TEST(ConvInPlace, AFileWithTheLongestNameIsReplaced) {
    TempDir dir;
    const std::string name = std::string(251, 'n') + ".txt";
    WriteFile(dir.Join(name),
              "Gr\xFC\xDF"
              "e\n");
    const pid_t tool = Spawn({BinDir() + "/wrenfold-conv", "-f", "latin1", "-t", "utf-8", "-o", name, name},
                             dir.Join("out"), dir.Join("err"), dir.Path());
    ASSERT_GT(tool, 0);
    EXPECT_EQ(WaitStatus(tool), 0);
    EXPECT_EQ(ReadFile(dir.Join("err")), "");
    EXPECT_EQ(ReadFile(dir.Join(name)),
              "Gr\xC3\xBC\xC3\x9F"
              "e\n");
}

// Only a regular file is replaced in place. A device that is also the input
// (`-o /dev/null < /dev/null`, as a job without input runs) is written to
// as it is, as `> FILE` would; a file put in its place would break it for
// everyone. The device is a null device of the test's own (mknod needs
// root, as replacing a real device does).
TEST(ConvInPlace, ADeviceThatIsAlsoTheInputIsWrittenToAsItIs) {
    struct Case {
        const char* Name;
        bool FromStandardInput;
    };
    for (const Case& c : {Case{"named as the input", false}, Case{"as standard input", true}}) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        const std::string device = dir.Join("null-device");
        if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "mknod: no permission";
        std::vector<std::string> command{
            BinDir() + "/wrenfold-conv", "-f", "utf-8", "-t", "utf-8", "-o", "null-device"};
        if (!c.FromStandardInput) command.push_back("null-device");
        const pid_t tool =
            Spawn(command, dir.Join("out"), dir.Join("err"), dir.Path(), c.FromStandardInput ? device : "/dev/null");
        ASSERT_GT(tool, 0);
        EXPECT_EQ(WaitStatus(tool), 0);
        EXPECT_EQ(ReadFile(dir.Join("err")), "");
        struct stat status {};
        ASSERT_EQ(lstat(device.c_str(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode)) << "mode 0" << std::oct << status.st_mode;
        EXPECT_EQ(access(dir.Join(".wrenfold-conv-0").c_str(), F_OK), -1);
    }
}

// Standard output appended to an input (`wrenfold-conv in.txt >> in.txt`):
// reading on would take in what has been written, and the run would not end
// before the disk was full. Such an input is not read, as cat does it; one
// that is empty (`> in.txt`) holds nothing to take in. The shell's file size
// limit stops a run that does not end.
TEST(ConvOutputIntoAnInput, AnInputThatStandardOutputWritesIntoIsNotRead) {
    const struct {
        const char* Label;
        const char* Command;
        int Status;
        std::string After;  // what in.txt holds afterwards
        std::string Err;
    } kCases[] = {
        {"named, appended to", "\"$TOOL\" -f latin1 -t utf-8 in.txt >> in.txt", 1, std::string(300000, 'a'),
         "wrenfold-conv: in.txt: not read, since standard output writes into it\n"},
        {"standard input, appended to", "\"$TOOL\" -f latin1 -t utf-8 < in.txt >> in.txt", 1, std::string(300000, 'a'),
         "wrenfold-conv: -: not read, since standard output writes into it\n"},
        {"among others, with -c", "\"$TOOL\" -c -f latin1 -t utf-8 other.txt in.txt other.txt >> in.txt", 1,
         std::string(300000, 'a') + "\xC3\xA9\xC3\xA9",
         "wrenfold-conv: in.txt: not read, since standard output writes into it\n"},
        {"emptied by the shell", "\"$TOOL\" -f latin1 -t utf-8 in.txt > in.txt", 0, "", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Label);
        TempDir dir;
        WriteFile(dir.Join("in.txt"), std::string(300000, 'a'));
        WriteFile(dir.Join("other.txt"), "\xE9");
        const std::string line = std::string("ulimit -f 4096; TOOL=") + BinDir() + "/wrenfold-conv; " + c.Command;
        const pid_t shell = Spawn({"/bin/sh", "-c", line}, dir.Join("out"), dir.Join("err"), dir.Path());
        ASSERT_GT(shell, 0);
        EXPECT_EQ(WaitStatus(shell), c.Status);
        EXPECT_EQ(ReadFile(dir.Join("err")), c.Err);
        const std::string after = ReadFile(dir.Join("in.txt"));
        EXPECT_EQ(after.size(), c.After.size());
        EXPECT_TRUE(after == c.After);
    }
}

// Output that cannot be written is a failure: a tool whose every line was
// refused does not end with status 0 and no word of it.
int StatusWithOutputRefused(const std::vector<std::string>& command, const std::string& errPath) {
    const pid_t tool = Spawn(command, "/dev/full", errPath, "/");
    return tool > 0 ? WaitStatus(tool) : -1;
}

TEST(OidToolOutput, RefusedOutputIsAFailure) {
    TempDir dir;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"sha1"}, std::vector<std::string>{"--list"}}) {
        std::vector<std::string> command{BinDir() + "/wrenfold-oid"};
        command.insert(command.end(), args.begin(), args.end());
        SCOPED_TRACE(args.front());
        EXPECT_NE(StatusWithOutputRefused(command, dir.Join("err")), 0);
        EXPECT_NE(ReadFile(dir.Join("err")), "");
    }
}

TEST(ConvToolOutput, RefusedListingIsAFailure) {
    TempDir dir;
    for (const char* option : {"-l", "-h", "--version"}) {
        SCOPED_TRACE(option);
        EXPECT_EQ(StatusWithOutputRefused({BinDir() + "/wrenfold-conv", option}, dir.Join("err")), 1);
        EXPECT_NE(ReadFile(dir.Join("err")), "");
    }
}

// Output refused in the middle of a run ends the run: converting on would
// never end on an endless input, and cat stops at its first refused write.
// The timeout ends a run that does not stop.
TEST(ConvToolOutput, AWriteRefusedMidRunEndsTheRun) {
    const struct {
        const char* Label;
        const char* Command;
        const char* Err;
    } kCases[] = {
        {"standard output", "yes abcdefghij | timeout 20 \"$TOOL\" -f utf-8 -t widestring > /dev/full",
         "wrenfold-conv: standard output: cannot write: No space left on device\n"},
        {"-o, with -c", "yes abcdefghij | timeout 20 \"$TOOL\" -c -f utf-8 -t widestring -o /dev/full - in.txt",
         "wrenfold-conv: /dev/full: cannot write: No space left on device\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Label);
        TempDir dir;
        WriteFile(dir.Join("in.txt"), "abc");
        const std::string line = std::string("TOOL=") + BinDir() + "/wrenfold-conv; " + c.Command;
        const pid_t shell = Spawn({"/bin/sh", "-c", line}, dir.Join("out"), dir.Join("err"), dir.Path());
        ASSERT_GT(shell, 0);
        EXPECT_EQ(WaitStatus(shell), 1);
        EXPECT_EQ(ReadFile(dir.Join("err")), c.Err);
    }
}

// Peak resident memory of the tool run with `arguments` on `lines` lines of
// 30 bytes of generated text from a pipe, measured in a child of its own so
// that no other process of the test counts.
long PeakKilobytes(long long lines, const std::string& workDir,
                   const std::string& arguments = "-c -f utf-8 -t widestring") {
    int report[2];
    if (pipe(report) != 0) return -1;
    const pid_t measurer = fork();
    if (measurer == 0) {
        close(report[0]);
        const std::string line =
            "yes 'P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88' | head -n " +
            std::to_string(lines) + " | \"" + BinDir() + "/wrenfold-conv\" " + arguments + " > /dev/null";
        const pid_t shell = Spawn({"/bin/sh", "-c", line}, "/dev/null", "/dev/null", workDir);
        const int status = shell > 0 ? WaitStatus(shell) : -1;
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        const long peak = status == 0 ? usage.ru_maxrss : -1;
        [[maybe_unused]] const ssize_t written = write(report[1], &peak, sizeof peak);
        _exit(0);
    }
    close(report[1]);
    long peak = -1;
    if (read(report[0], &peak, sizeof peak) != sizeof peak) peak = -1;
    close(report[0]);
    waitpid(measurer, nullptr, 0);
    return peak;
}

TEST(ConvLargeInput, MemoryStaysTheSameWhateverTheLength) {
    TempDir dir;
    // 64 KiB blocks: both inputs (8 and 64 MiB) are many blocks long, the
    // second eight times the first. Memory that grew with the input would
    // show its 56 MiB, or more for the output.
    const long small = PeakKilobytes(280000, dir.Path());
    const long large = PeakKilobytes(8 * 280000, dir.Path());
    ASSERT_GT(small, 0);
    ASSERT_GT(large, 0);
    std::printf("peak resident memory: %ld KiB for 8 MiB of input, %ld KiB for 64 MiB\n", small, large);
    EXPECT_LT(large, small + 4096);
}

// --differences compares as the input comes: 8 MiB of input cost no more
// memory than 1 MiB.
TEST(ConvLargeInput, DifferencesMemoryStaysTheSameWhateverTheLength) {
    TempDir dir;
    const long small = PeakKilobytes(35000, dir.Path(), "--differences -f utf-8");
    const long large = PeakKilobytes(8 * 35000, dir.Path(), "--differences -f utf-8");
    ASSERT_GT(small, 0);
    ASSERT_GT(large, 0);
    std::printf("peak resident memory: %ld KiB for 1 MiB of input, %ld KiB for 8 MiB\n", small, large);
    EXPECT_LT(large, small + 4096);
}

}  // namespace
}  // namespace wrenfold
