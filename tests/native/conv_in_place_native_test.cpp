// wrenfold-conv -o FILE onto an input keeps FILE itself (its links, owner
// and permissions), leaves no temporary file of a run that was killed, and
// a tool started with standard output closed says so (POSIX: hard links,
// locks held by the test and kill).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "test_support.h"

extern char** environ;

namespace wrenfold {
namespace {

using testing_support::BinDir;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

pid_t SpawnIn(const std::string& workDir, const std::vector<std::string>& command, const std::string& errPath) {
    std::vector<std::string> args = command;
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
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

int RunTool(const std::string& workDir, const std::vector<std::string>& args, const std::string& errPath) {
    std::vector<std::string> command{BinDir() + "/wrenfold-conv"};
    command.insert(command.end(), args.begin(), args.end());
    const pid_t tool = SpawnIn(workDir, command, errPath);
    return tool > 0 ? WaitStatus(tool) : -1;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

TEST(ConvInPlace, KeepsTheFileItsLinksAndPermissions) {
    TempDir dir;
    const std::string note = dir.Join("note.txt");
    WriteFile(note,
              "Gr\xFC\xDF"
              "e\n");
    ASSERT_EQ(chmod(note.c_str(), 0640), 0);
    ASSERT_EQ(link(note.c_str(), dir.Join("other-name.txt").c_str()), 0);
    struct stat before {};
    ASSERT_EQ(stat(note.c_str(), &before), 0);
    for (const bool keepGoing : {false, true}) {
        SCOPED_TRACE(keepGoing ? "with -c, something lost" : "clean");
        WriteFile(note, keepGoing ? "Gr\xC3\xBC\xC3\x9F"
                                    "e \xE2\x82\xAC\n"
                                  : "Gr\xFC\xDF"
                                    "e\n");
        std::vector<std::string> args{
            "-f", keepGoing ? "utf-8" : "latin1", "-t", keepGoing ? "latin1" : "utf-8", "-o", "note.txt", "note.txt"};
        if (keepGoing) args.insert(args.begin(), "-c");
        EXPECT_EQ(RunTool(dir.Path(), args, dir.Join("err")), keepGoing ? 1 : 0);
        // -c: the euro sign is left out, and the file replaced all the same.
        const std::string expected = keepGoing ? "Gr\xFC\xDF"
                                                 "e \n"
                                               : "Gr\xC3\xBC\xC3\x9F"
                                                 "e\n";
        EXPECT_EQ(ReadFile(note), expected);
        EXPECT_EQ(ReadFile(dir.Join("other-name.txt")), expected);
        struct stat after {};
        ASSERT_EQ(stat(note.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, 2u);
        EXPECT_EQ(after.st_mode & 07777, 0640u);
        EXPECT_EQ(after.st_uid, before.st_uid);
    }
    EXPECT_EQ(ReadFile(dir.Join("err")),
              "wrenfold-conv: note.txt: byte 8: cannot encode U+20AC\n"
              "wrenfold-conv: skipped 0 undecodable sequences, dropped 1 unencodable characters\n");
}

// A run killed while it converts leaves its temporary file; the next run
// in that folder removes it, and only files of the tool's names that no
// living run holds: one that the test holds stays, and so do other names.
TEST(ConvInPlace, ARunThatWasKilledLeavesNoTemporaryFileBehindTheNextOne) {
    TempDir dir;
    WriteFile(dir.Join("note.txt"), "\xE9");
    ASSERT_EQ(mkfifo(dir.Join("fifo").c_str(), 0600), 0);
    const pid_t killed = SpawnIn(
        dir.Path(), {BinDir() + "/wrenfold-conv", "-f", "latin1", "-t", "utf-8", "-o", "note.txt", "note.txt", "fifo"},
        dir.Join("err"));
    ASSERT_GT(killed, 0);
    // Opening the pipe waits for the tool: it has made its temporary file.
    const int writer = open(dir.Join("fifo").c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    const std::string left = dir.Join(".wrenfold-conv-" + std::to_string(killed) + "-0");
    EXPECT_TRUE(Exists(left));
    kill(killed, SIGKILL);
    EXPECT_EQ(WaitStatus(killed), 128 + SIGKILL);
    close(writer);
    ASSERT_TRUE(Exists(left));

    const std::string held = dir.Join(".wrenfold-conv-1-0");
    WriteFile(held, "held");
    const int holder = open(held.c_str(), O_RDWR);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    WriteFile(dir.Join(".wrenfold-conv-notes"), "mine");
    EXPECT_EQ(RunTool(dir.Path(), {"-f", "latin1", "-t", "utf-8", "-o", "note.txt", "note.txt"}, dir.Join("err")), 0);
    EXPECT_EQ(ReadFile(dir.Join("note.txt")), "\xC3\xA9");
    EXPECT_FALSE(Exists(left));
    EXPECT_TRUE(Exists(held));
    EXPECT_EQ(ReadFile(dir.Join(".wrenfold-conv-notes")), "mine");
    close(holder);
}

// Whether every folder above `path`, and it, may be searched by any user.
bool SearchableByAll(const std::string& path) {
    for (std::filesystem::path at = path; !at.empty(); at = at.parent_path()) {
        struct stat info {};
        if (stat(at.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) return false;
        if (at == at.parent_path()) break;
    }
    return true;
}

// A folder that may not be written is no obstacle when the file may be:
// the temporary file goes to the system's temporary folder, and nothing of
// it stays there. Root may write anywhere, so as root the tool runs as
// nobody, from a copy in a folder that nobody may reach, wherever the
// checkout and the system's temporary folder are.
TEST(ConvInPlace, AFolderThatMayNotBeWrittenIsNoObstacle) {
    const bool root = geteuid() == 0;
    if (root && access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "as root, and no setpriv to run as nobody";
    std::string base = std::filesystem::temp_directory_path().string();
    if (root && !SearchableByAll(base)) base = "/tmp";
    if (root && !SearchableByAll(base)) GTEST_SKIP() << "as root, and no temporary folder that nobody may reach";
    const TempDir dir(base);
    const TempDir temporary(base);
    const std::string note = dir.Join("note.txt");
    WriteFile(note, "\xE9");
    std::string tool = BinDir() + "/wrenfold-conv";
    std::vector<std::string> command;
    if (root) {
        ASSERT_EQ(chown(note.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
        ASSERT_EQ(chmod(temporary.Path().c_str(), 0777), 0);
        const std::string copy = temporary.Join("wrenfold-conv");
        std::filesystem::copy_file(tool, copy);
        ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
        tool = copy;
        command = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    } else {
        ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
    }
    struct stat before {};
    ASSERT_EQ(stat(note.c_str(), &before), 0);
    for (const std::string& arg : {std::string("/usr/bin/env"), "TMPDIR=" + temporary.Path(), tool, std::string("-f"),
                                   std::string("latin1"), std::string("-t"), std::string("utf-8"), std::string("-o"),
                                   std::string("note.txt"), std::string("note.txt")}) {
        command.push_back(arg);
    }
    const pid_t spawned = SpawnIn(dir.Path(), command, temporary.Join("err"));
    ASSERT_GT(spawned, 0);
    EXPECT_EQ(WaitStatus(spawned), 0) << ReadFile(temporary.Join("err"));
    chmod(dir.Path().c_str(), 0700);
    EXPECT_EQ(ReadFile(note), "\xC3\xA9");
    struct stat after {};
    ASSERT_EQ(stat(note.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    for (const std::string& folder : {dir.Path(), temporary.Path()}) {
        for (const std::string& name : platform::FolderEntries(folder)) {
            EXPECT_FALSE(name.starts_with(".wrenfold-conv-")) << folder << "/" << name;
        }
    }
}

// Started with standard output closed, the tool would open its first input
// on descriptor 1 and take it for its own output.
TEST(ConvClosedStream, StandardOutputClosedIsSaid) {
    TempDir dir;
    WriteFile(dir.Join("in.txt"), "\xE9");
    const std::string line = "\"" + BinDir() + "/wrenfold-conv\" -f latin1 -t utf-8 in.txt >&-";
    const pid_t shell = SpawnIn(dir.Path(), {"/bin/sh", "-c", line}, dir.Join("err"));
    ASSERT_GT(shell, 0);
    EXPECT_EQ(WaitStatus(shell), 1);
    EXPECT_EQ(ReadFile(dir.Join("err")), "wrenfold-conv: standard output is closed; nothing converted\n");
    EXPECT_EQ(ReadFile(dir.Join("in.txt")), "\xE9");
    // With -o FILE, standard output is not needed.
    const std::string withOutput = "\"" + BinDir() + "/wrenfold-conv\" -f latin1 -t utf-8 -o out.txt in.txt >&-";
    const pid_t second = SpawnIn(dir.Path(), {"/bin/sh", "-c", withOutput}, dir.Join("err"));
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitStatus(second), 0);
    EXPECT_EQ(ReadFile(dir.Join("out.txt")), "\xC3\xA9");
}

// --differences refuses closed standard streams as a conversion does,
// rather than reporting that nothing read differently.
TEST(ConvClosedStream, DifferencesRefuseAClosedStream) {
    TempDir dir;
    WriteFile(dir.Join("in.txt"), "\xC3\xA9");
    const std::string tool = "\"" + BinDir() + "/wrenfold-conv\" --differences -f utf-8";
    const struct {
        std::string Line;
        const char* Err;
    } kCases[] = {
        {tool + " <&-", "wrenfold-conv: -: standard input is closed\n"},
        {tool + " in.txt - <&-", "wrenfold-conv: -: standard input is closed\n"},
        {tool + " in.txt >&-", "wrenfold-conv: standard output is closed; nothing compared\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Line);
        const pid_t shell = SpawnIn(dir.Path(), {"/bin/sh", "-c", c.Line + " 2>err"}, dir.Join("shell-err"));
        ASSERT_GT(shell, 0);
        EXPECT_EQ(WaitStatus(shell), 1);
        EXPECT_EQ(ReadFile(dir.Join("err")), c.Err);
    }
}

}  // namespace
}  // namespace wrenfold
