// wrenfold-conv's whole pipeline with -c, run as the tool runs, on standard
// streams that live in memory: the first byte picks FROM, the second TO,
// bit 0 of the third adds --char-refs and its bits 3 to 7 pick the
// instruction set of the tool's kernels (fuzz::InstructionSetAt), the rest
// is the input; --all-errors asks for every report. The tool must end with
// status 0 and nothing on standard error, or 1 with its reports, and its
// last line must count every report: skipped the undecodable ones, dropped
// the unencodable ones. What it writes and reports must be what the bulk
// path makes of the whole input at once in the process's own choice of set
// (which the bulk target holds to the classes): the same bytes, and one
// report per failure, in input order.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "charset/bulk.h"
#include "fuzz_support.h"

// The tool's main, compiled into this target under this name.
int WrenfoldConvMain(int argc, char** argv);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The tool's own load and unload then find the sections in place and
    // leave them, by their guards.
    wrenfold::fuzz::EnsureLoaded();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    wrenfold::fuzz::FuzzInput input(data, size);
    std::string from = wrenfold::fuzz::CharsetKeyAt(input.Byte());
    std::string to = wrenfold::fuzz::CharsetKeyAt(input.Byte());
    const std::uint8_t flags = input.Byte();
    const bool charRefs = (flags & 1) != 0;
    const wrenfold::cpu::TInstructionSet set = wrenfold::fuzz::InstructionSetAt(flags >> 3);
    const std::string_view bytes = input.Rest();

    std::vector<std::string> args = {"wrenfold-conv", "-c", "--all-errors", "-f", from, "-t", to};
    if (charRefs) args.emplace_back("--char-refs");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    // fmemopen takes no empty buffer. Opened only where it is used: a FILE
    // left open stays on the C library's list of streams, reachable, so no
    // leak check sees it and libFuzzer only sees memory grow.
    std::FILE* in =
        bytes.empty() ? std::fopen("/dev/null", "rb") : fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    char* outText = nullptr;
    std::size_t outSize = 0;
    char* errText = nullptr;
    std::size_t errSize = 0;
    std::FILE* out = open_memstream(&outText, &outSize);
    std::FILE* err = open_memstream(&errText, &errSize);
    FUZZ_CHECK(in != nullptr && out != nullptr && err != nullptr, "streams");
    std::FILE* const savedIn = stdin;
    std::FILE* const savedOut = stdout;
    std::FILE* const savedErr = stderr;
    stdin = in;
    stdout = out;
    stderr = err;
    int status = 0;
    {
        const wrenfold::cpu::TScopedInstructionSet scoped(set);
        status = WrenfoldConvMain(static_cast<int>(args.size()), argv.data());
    }
    stdin = savedIn;
    stdout = savedOut;
    stderr = savedErr;
    std::fclose(in);
    std::fclose(out);
    std::fclose(err);
    const std::string output(outText, outSize);
    const std::string errors(errText, errSize);
    std::free(outText);
    std::free(errText);

    // The pair's converter, made on first use and kept for the process.
    static std::map<std::pair<std::string, std::string>, std::unique_ptr<wrenfold::TBulkConverter>> made;
    std::unique_ptr<wrenfold::TBulkConverter>& converter = made[{from, to}];
    if (converter == nullptr) converter = wrenfold::TBulkConverter::Create(from, to);
    converter->SetUseCharRefs(charRefs);
    const wrenfold::TBulkResult expected = wrenfold::ConvertBuffer(
        *converter, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        true);
    // Made only for a failed check.
    auto detail = [&] {
        return "[" + from + "] -> [" + to + "] " + std::string(wrenfold::cpu::InstructionSetName(set)) +
               (charRefs ? " char refs" : "") + " on " + wrenfold::fuzz::Hex(bytes) + ": status " +
               std::to_string(status) + ", output " + wrenfold::fuzz::Hex(output) + "\n" + errors;
    };
    FUZZ_CHECK(status == 0 || status == 1, detail());
    FUZZ_CHECK(output == expected.Output, detail() + "bulk path: " + wrenfold::fuzz::Hex(expected.Output));
    // Nothing lost, nothing said.
    if (expected.Failures.empty()) {
        FUZZ_CHECK(status == 0 && errors.empty(), detail());
        return 0;
    }
    // One line per report, then the count.
    long long undecodable = 0;
    long long unencodable = 0;
    std::size_t lines = 0;
    std::size_t start = 0;
    std::string last;
    while (start < errors.size()) {
        const std::size_t end = errors.find('\n', start);
        FUZZ_CHECK(end != std::string::npos, detail());
        if (lines > 0) {
            // The line before this one was a report.
            const std::size_t report = lines - 1;
            FUZZ_CHECK(report < expected.Failures.size(), detail());
            const wrenfold::TConversionFailure& failure = expected.Failures[report];
            const std::string text = "wrenfold-conv: -: byte " + std::to_string(failure.Offset) + ": " +
                                     wrenfold::FailureText(failure, from.empty() ? "''" : from);
            FUZZ_CHECK(last == text, detail() + "expected: " + text);
        }
        last = errors.substr(start, end - start);
        ++lines;
        if (last.find(": cannot encode U+") != std::string::npos) ++unencodable;
        start = end + 1;
    }
    FUZZ_CHECK(lines >= 1, detail());
    FUZZ_CHECK(lines - 1 == expected.Failures.size(), detail());
    undecodable = static_cast<long long>(lines) - 1 - unencodable;
    const std::string summary = "wrenfold-conv: skipped " + std::to_string(undecodable) +
                                " undecodable sequences, dropped " + std::to_string(unencodable) +
                                " unencodable characters";
    FUZZ_CHECK(last == summary, detail());
    FUZZ_CHECK(status == 1, detail());
    return 0;
}
