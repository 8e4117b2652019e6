// wrenfold-bench: the library's classes and its bulk path side by side with
// glibc's iconv and ICU, on the same inputs in the same run, and the cost of
// the module's load and unload sections. Every implementation's output is
// checked against the classes' before it is timed.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "asn1_rows.h"
#include "bench_rows.h"
#include "charset_rows.h"
#include "charset_texts.h"
#include "conv_keep_going.h"
#include "message_rows.h"
#include "mime_rows.h"
#include "plugin/sections.h"
#include "standard_rows.h"

namespace {

using wrenfold::bench::TImplementation;
using wrenfold::bench::TRow;

constexpr std::size_t kInputSize = 1 << 20;

// Prepared implementations live for the whole run.
std::vector<std::unique_ptr<TImplementation>>& Keep() {
    static std::vector<std::unique_ptr<TImplementation>> kept;
    return kept;
}

void RegisterRow(const TRow& row) {
    const std::string input = wrenfold::bench::InputFor(row, kInputSize);
    auto classes = wrenfold::bench::NewImplementation("classes");
    std::string problem;
    std::string expected;
    if (classes->Prepare(row, input, problem) && classes->Run()) expected = classes->Output();
    std::vector<std::string> names = wrenfold::bench::ImplementationNames();
    // The bulk path in each form as well, where asked for.
    if (std::getenv("WRENFOLD_BENCH_FORMS") != nullptr) {
        for (const std::string& form : wrenfold::bench::BulkFormNames()) names.push_back(form);
    }
    for (const std::string& name : names) {
        const std::string title = name + "/" + row.Conversion + "/" + row.Text;
        std::unique_ptr<TImplementation> impl = wrenfold::bench::NewImplementation(name);
        problem.clear();
        bool ready = impl->Prepare(row, input, problem);
        if (ready && !impl->Run()) {
            problem = "the conversion failed";
            ready = false;
        }
        if (ready) ready = wrenfold::bench::OutputAgrees(row, name, impl->Output(), expected, problem);
        TImplementation* raw = impl.get();
        const std::string variant = raw->Variant();
        Keep().push_back(std::move(impl));
        benchmark::RegisterBenchmark(title.c_str(), [raw, ready, problem, variant,
                                                     size = input.size()](benchmark::State& state) {
            if (!ready) {
                state.SkipWithError(problem.c_str());
                return;
            }
            for (auto _ : state) {
                if (!raw->Run()) {
                    state.SkipWithError("the conversion failed");
                    return;
                }
            }
            state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
            if (!variant.empty()) state.SetLabel(variant);
        })->Unit(benchmark::kMillisecond);
    }
}

// The module's whole load and unload sequence, and the heap that loading
// leaves in use (glibc's count of allocated bytes, before and after).
void LoadSections(benchmark::State& state) {
    wrenfold::RunUnloadSections();
    for (auto _ : state) {
        wrenfold::RunLoadSections();
        wrenfold::RunUnloadSections();
    }
    const std::size_t before = mallinfo2().uordblks;
    wrenfold::RunLoadSections();
    const std::size_t after = mallinfo2().uordblks;
    state.counters["heap_after_load_KiB"] = static_cast<double>(after - before) / 1024.0;
}

}  // namespace

// With WRENFOLD_BENCH_TEXTS=DIR, writes DIR/LANGUAGE.txt, SIZE MiB (the
// first argument, 64 without it) of each language's text in UTF-8, for the
// whole-process comparison (scripts/bench-iconv), and runs nothing.
int WriteTexts(const char* dir, int argc, char** argv) {
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    for (const char* language : {"japanese", "chinese", "chinese-traditional", "korean", "russian", "western"}) {
        std::ofstream out(std::string(dir) + "/" + language + ".txt", std::ios::binary);
        out << wrenfold::bench::TextIn(language, mib << 20);
        if (!out) return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    if (const char* dir = std::getenv("WRENFOLD_BENCH_TEXTS")) return WriteTexts(dir, argc, argv);
    wrenfold::RunLoadSections();
    for (const TRow& row : wrenfold::bench::Rows()) RegisterRow(row);
    wrenfold::bench::RegisterConvKeepGoingRows();
    wrenfold::bench::RegisterStandardRows(kInputSize);
    wrenfold::bench::RegisterCharsetRows();
    wrenfold::bench::RegisterMimeRows();
    wrenfold::bench::RegisterMessageRows();
    wrenfold::bench::RegisterAsn1Rows();
    benchmark::RegisterBenchmark("load/sections", LoadSections)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Keep().clear();
    wrenfold::RunUnloadSections();
    return 0;
}
