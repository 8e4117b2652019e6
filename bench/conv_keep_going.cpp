#include "conv_keep_going.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "charset/bulk.h"

extern char** environ;

namespace wrenfold::bench {

namespace {

// Large enough that starting the tool is lost in the run.
constexpr std::size_t kSize = 16 << 20;

struct TConvRow {
    std::string Title;
    std::string From;
    std::string To;
    bool KeepGoing;
    std::string Input;
};

// Ukrainian in UTF-8: to Latin-1 every letter fails, to ISO-8859-5 none.
std::string Ukrainian() {
    const std::string line =
        "Реве та стогне Дніпр широкий, сердитий вітер завива, додолу верби гне високі, горами хвилю підійма. ";
    std::string text;
    while (text.size() + line.size() <= kSize) text += line;
    return text;
}

// Random bytes: as UTF-8 most reads fail, and most that decode cannot be
// written in Latin-1.
std::string RandomBytes() {
    std::mt19937 random(20261225);
    std::string bytes(kSize, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Their clean twin: Latin-1 characters picked at random, as UTF-8, so that
// one and two-byte reads mix as unpredictably, and every one converts.
std::string RandomLatin1() {
    std::mt19937 random(20261225);
    std::string text;
    while (text.size() + 2 <= kSize) {
        const unsigned c = 1 + random() % 255;
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

std::string Tool() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "wrenfold-conv").string();
}

// The tool's status, its output in `outputPath` (or thrown away).
int RunTool(const std::vector<std::string>& args, const std::string& outputPath) {
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (std::string& arg : copy) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

struct TPrepared {
    std::vector<std::string> Args;
    std::string Problem;
};

TPrepared Prepare(const TConvRow& row, const std::filesystem::path& folder) {
    TPrepared prepared;
    std::string file = row.Title;
    std::replace(file.begin(), file.end(), '/', '-');
    const std::filesystem::path input = folder / (file + ".in");
    std::ofstream(input, std::ios::binary).write(row.Input.data(), static_cast<std::streamsize>(row.Input.size()));
    prepared.Args = {Tool(), "-f", row.From, "-t", row.To, input.string()};
    if (row.KeepGoing) prepared.Args.insert(prepared.Args.begin() + 1, "-c");
    // What the tool makes must be what the bulk path makes of the whole
    // input, and the status must say whether anything was lost.
    TBulkOptions options;
    options.KeepGoing = true;
    const TBulkResult expected = ConvertBuffer(row.From, row.To, row.Input, options);
    const std::string outputPath = (folder / (file + ".out")).string();
    const int status = RunTool(prepared.Args, outputPath);
    std::ifstream made(outputPath, std::ios::binary);
    const std::string output((std::istreambuf_iterator<char>(made)), std::istreambuf_iterator<char>());
    std::filesystem::remove(outputPath);
    const int expectedStatus = expected.Failures.empty() ? 0 : 1;
    if (status != expectedStatus) {
        prepared.Problem = "the tool ended with status " + std::to_string(status);
    } else if (output != expected.Output) {
        prepared.Problem = "the tool's output differs from the bulk path's";
    } else if (row.KeepGoing == expected.Failures.empty()) {
        prepared.Problem = row.KeepGoing ? "the input has no failure" : "the clean input has failures";
    }
    return prepared;
}

}  // namespace

void RegisterConvKeepGoingRows() {
    static const std::filesystem::path folder = [] {
        char pattern[] = "/tmp/wrenfold-bench-conv-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::filesystem::path(made != nullptr ? made : "/tmp");
    }();
    // The inputs go when the benchmark ends.
    static const struct TCleanup {
        ~TCleanup() {
            std::error_code ignored;
            if (folder != "/tmp") std::filesystem::remove_all(folder, ignored);
        }
    } cleanup;

    const std::string ukrainian = Ukrainian();
    const std::vector<TConvRow> rows = {
        // Ukrainian UTF-8 to Latin-1, and the same to ISO-8859-5.
        {"ukrainian/c", "utf-8", "iso-8859-1", true, ukrainian},
        {"ukrainian/clean", "utf-8", "iso-8859-5", false, ukrainian},
        // Random bytes as UTF-8 to Latin-1, and random Latin-1 text so.
        {"random/c", "utf-8", "iso-8859-1", true, RandomBytes()},
        {"random/clean", "utf-8", "iso-8859-1", false, RandomLatin1()},
    };
    for (const TConvRow& row : rows) {
        TPrepared prepared = Prepare(row, folder);
        const std::size_t size = row.Input.size();
        benchmark::RegisterBenchmark(("conv-tool/" + row.Title).c_str(),
                                     [prepared, size](benchmark::State& state) {
                                         if (!prepared.Problem.empty()) {
                                             state.SkipWithError(prepared.Problem.c_str());
                                             return;
                                         }
                                         for (auto _ : state) {
                                             if (RunTool(prepared.Args, "/dev/null") < 0) {
                                                 state.SkipWithError("the tool did not run");
                                                 return;
                                             }
                                         }
                                         state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

}  // namespace wrenfold::bench
