// wrenfold-conv -o FILE onto an input, killed at the moments that matter
// (while it keeps FILE's contents, while it copies its output over FILE,
// before it has tidied up): FILE is whole again after the next run in that
// folder, which says what it did, and nothing that is the only copy of
// something is removed without a word. The kills come from a library
// preloaded into the tool (fixtures/killshim) and from a file size limit.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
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

struct TKill {
    // Environment entries for the preloaded library.
    std::vector<std::string> Rules;
    // A file size limit in bytes, 0 for none.
    long FileSizeLimit = 0;
};

// The tool in `dir` with `args`; its exit status, or 128 + the signal that
// ended it. Standard error goes to `errPath`.
int RunTool(const std::string& dir, const std::vector<std::string>& args, const std::string& errPath,
            const TKill& kill = {}) {
    std::vector<std::string> env;
    std::string sanitizer = "ASAN_OPTIONS=verify_asan_link_order=0";
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.starts_with("ASAN_OPTIONS=")) {
            sanitizer = entry + ":verify_asan_link_order=0";
        } else {
            env.push_back(entry);
        }
    }
    if (!kill.Rules.empty()) {
        env.push_back("LD_PRELOAD=" + BinDir() + "/wrenfold-killshim.so");
        env.insert(env.end(), kill.Rules.begin(), kill.Rules.end());
    }
    // An instrumented tool would refuse a library loaded before its
    // sanitizer's runtime.
    env.push_back(sanitizer);
    std::vector<std::string> command{BinDir() + "/wrenfold-conv"};
    command.insert(command.end(), args.begin(), args.end());
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (std::string& a : command) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = open("/dev/null", O_RDWR);
        if (err < 0 || null < 0 || chdir(dir.c_str()) != 0) _exit(126);
        dup2(null, 0);
        dup2(null, 1);
        dup2(err, 2);
        if (kill.FileSizeLimit > 0) {
            const rlimit limit{static_cast<rlim_t>(kill.FileSizeLimit), static_cast<rlim_t>(kill.FileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Real(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

const std::string kLatin1 = Repeated(
    "Gr\xFC\xDF"
    "e aus K\xF6ln. ",
    12000);
const std::string kUtf8 = Repeated(
    "Gr\xC3\xBC\xC3\x9F"
    "e aus K\xC3\xB6ln. ",
    12000);

// The tool's files left in the folder.
std::vector<std::string> LeftIn(const std::string& folder) {
    std::vector<std::string> left;
    for (const std::string& name : platform::FolderEntries(folder)) {
        if (name.starts_with(".wrenfold-conv-")) left.push_back(name);
    }
    std::sort(left.begin(), left.end());
    return left;
}

struct TCopyCase {
    const char* Name;
    const char* From;
    const char* To;
    const std::string* Before;
    const std::string* After;
    // Bytes of the output over the file when the run is killed.
    long KilledAfter;
};

void PrintTo(const TCopyCase& c, std::ostream* os) { *os << c.Name; }

class ConvStoppedCopy : public ::testing::TestWithParam<TCopyCase> {};

// Killed while its output was copied over the file, the run leaves the file
// torn; the next run in the folder, whatever it converts, puts it back
// (its links with it) and says so.
TEST_P(ConvStoppedCopy, TheNextRunPutsTheFileBack) {
    const TCopyCase& c = GetParam();
    TempDir dir;
    const std::string note = Real(dir.Path()) + "/note.txt";
    WriteFile(note, *c.Before);
    ASSERT_EQ(link(note.c_str(), dir.Join("link.txt").c_str()), 0);
    WriteFile(dir.Join("other.txt"), "\xE9");
    const TKill kill{{"WRENFOLD_KILL_WRITING=" + std::to_string(c.KilledAfter) + ":" + note}};
    const std::vector<std::string> args{"-f", c.From, "-t", c.To, "-o", "note.txt", "note.txt"};
    ASSERT_EQ(RunTool(dir.Path(), args, dir.Join("err"), kill), 128 + SIGKILL) << ReadFile(dir.Join("err"));
    const std::string torn = ReadFile(note);
    if (c.KilledAfter > 0) {
        ASSERT_NE(torn, *c.Before);
    }
    ASSERT_NE(torn, *c.After);
    EXPECT_EQ(LeftIn(dir.Path()).size(), 3u);

    EXPECT_EQ(RunTool(dir.Path(), {"-f", "latin1", "-t", "utf-8", "-o", "other.txt", "other.txt"}, dir.Join("err")), 0);
    EXPECT_EQ(ReadFile(dir.Join("err")),
              "wrenfold-conv: " + note + ": put back as it was before a run that was stopped while replacing it\n");
    EXPECT_TRUE(ReadFile(note) == *c.Before);
    EXPECT_TRUE(ReadFile(dir.Join("link.txt")) == *c.Before);
    EXPECT_EQ(ReadFile(dir.Join("other.txt")), "\xC3\xA9");
    EXPECT_EQ(LeftIn(dir.Path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Moments, ConvStoppedCopy,
                         ::testing::Values(TCopyCase{"GrowingWithinTheFormerLength", "latin1", "utf-8", &kLatin1,
                                                     &kUtf8, 100000},
                                           TCopyCase{"GrowingPastTheFormerLength", "latin1", "utf-8", &kLatin1, &kUtf8,
                                                     static_cast<long>(kLatin1.size()) + 5000},
                                           TCopyCase{"Shrinking", "utf-8", "latin1", &kUtf8, &kLatin1, 100000},
                                           TCopyCase{"AtTheFirstByte", "utf-8", "latin1", &kUtf8, &kLatin1, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Killed before it had tidied up, the run had replaced the file: the next
// run removes what it kept, and says so.
TEST(ConvStoppedRun, AfterTheCopyWhatItKeptIsRemovedWithALine) {
    TempDir dir;
    const std::string note = Real(dir.Path()) + "/note.txt";
    WriteFile(note, kLatin1);
    const TKill kill{{"WRENFOLD_KILL_REMOVING=.original"}};
    ASSERT_EQ(RunTool(dir.Path(), {"-f", "latin1", "-t", "utf-8", "-o", "note.txt", "note.txt"}, dir.Join("err"), kill),
              128 + SIGKILL);
    EXPECT_TRUE(ReadFile(note) == kUtf8);
    EXPECT_EQ(LeftIn(dir.Path()).size(), 3u);
    WriteFile(dir.Join("other.txt"), "\xE9");
    EXPECT_EQ(RunTool(dir.Path(), {"-f", "latin1", "-t", "utf-8", "-o", "other.txt", "other.txt"}, dir.Join("err")), 0);
    EXPECT_EQ(ReadFile(dir.Join("err")), "wrenfold-conv: " + note +
                                             ": a run that was stopped had replaced it already; what it kept of its "
                                             "former contents is removed\n");
    EXPECT_TRUE(ReadFile(note) == kUtf8);
    EXPECT_EQ(LeftIn(dir.Path()), std::vector<std::string>{});
}

// A file changed by hand since the run was stopped is not overwritten: each
// run says where its former contents are, and everything stays.
TEST(ConvStoppedRun, AFileChangedSinceStaysAndTheLineSaysWhere) {
    TempDir dir;
    const std::string folder = Real(dir.Path());
    const std::string note = folder + "/note.txt";
    WriteFile(note, kLatin1);
    const TKill kill{{"WRENFOLD_KILL_WRITING=1000:" + note}};
    ASSERT_EQ(RunTool(dir.Path(), {"-f", "latin1", "-t", "utf-8", "-o", "note.txt", "note.txt"}, dir.Join("err"), kill),
              128 + SIGKILL);
    const std::vector<std::string> left = LeftIn(dir.Path());
    ASSERT_EQ(left.size(), 3u);
    std::string original;
    std::string record;
    for (const std::string& name : left) {
        if (name.ends_with(".original")) original = folder + "/" + name;
        if (name.ends_with(".replacing")) record = folder + "/" + name;
    }
    ASSERT_NE(original, "");
    ASSERT_NE(record, "");
    WriteFile(note, "changed by hand\n");
    WriteFile(dir.Join("other.txt"), "\xE9");
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(RunTool(dir.Path(), {"-f", "latin1", "-t", "utf-8", "-o", "other.txt", "other.txt"}, dir.Join("err")),
                  0);
        EXPECT_EQ(ReadFile(dir.Join("err")),
                  "wrenfold-conv: " + note +
                      ": changed since a run that was stopped while replacing it; its former contents are in " +
                      original + " (" + record + " says so); left as it is\n");
    }
    EXPECT_EQ(ReadFile(note), "changed by hand\n");
    EXPECT_TRUE(ReadFile(original) == kLatin1);
    EXPECT_EQ(LeftIn(dir.Path()), left);
}

// Killed while it kept the file's contents (here by a file size limit that
// the output fits and they do not), the run leaves the file as it was; the
// next run removes the output and the part kept, which the file holds
// whole, without a word.
TEST(ConvStoppedRun, WhileKeepingTheContentsTheFileIsWhole) {
    TempDir dir;
    const std::string note = dir.Join("note.txt");
    WriteFile(note, kUtf8);
    const TKill limit{{}, static_cast<long>(kLatin1.size() + kUtf8.size()) / 2};
    ASSERT_EQ(
        RunTool(dir.Path(), {"-f", "utf-8", "-t", "latin1", "-o", "note.txt", "note.txt"}, dir.Join("err"), limit),
        128 + SIGXFSZ);
    EXPECT_TRUE(ReadFile(note) == kUtf8);
    EXPECT_EQ(LeftIn(dir.Path()).size(), 2u);
    WriteFile(dir.Join("other.txt"), "\xE9");
    EXPECT_EQ(RunTool(dir.Path(), {"-f", "latin1", "-t", "utf-8", "-o", "other.txt", "other.txt"}, dir.Join("err")), 0);
    EXPECT_EQ(ReadFile(dir.Join("err")), "");
    EXPECT_TRUE(ReadFile(note) == kUtf8);
    EXPECT_EQ(LeftIn(dir.Path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace wrenfold
