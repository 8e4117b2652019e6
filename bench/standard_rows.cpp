#include "standard_rows.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/exception.h"
#include "base/stream.h"
#include "bench_rows.h"
#include "charset/bulk.h"
#include "charset/standard.h"

namespace wrenfold::bench {

bool ViaStandardObjects(const std::string& from, const std::string& to, const std::string& input, std::string& output) {
    std::unique_ptr<TCharReader> reader = NewStandardReader(from);
    std::unique_ptr<TCharWriter> writer = NewStandardWriter(to);
    TMemoryStream in;
    TMemoryStream out;
    in.Write(input.data(), static_cast<std::int32_t>(input.size()));
    in.SetPosition(0);
    reader->AttachStream(&in, false);
    writer->AttachStream(&out, false);
    bool ok = true;
    while (ok && !reader->AtEnd()) {
        try {
            const char16_t unit = reader->ReadChar();
            ok = writer->CanEncode(unit);
            if (ok) writer->WriteChar(unit);
        } catch (const Exception&) {
            ok = false;
        }
    }
    writer->Flush();
    writer->AttachStream(nullptr, false);
    output.assign(out.Data().begin(), out.Data().end());
    return ok;
}

namespace {

struct TStandardRun {
    std::unique_ptr<TBulkConverter> Converter;
    std::string Input;
    std::vector<std::uint8_t> Out;
    std::size_t Produced = 0;

    bool Run() {
        Converter->BeginInput();
        const auto* in = reinterpret_cast<const std::uint8_t*>(Input.data());
        const TBulkStep step = Converter->Convert({in, Input.size()}, Out, true);
        if (step.Status != TBulkStatus::Done) return false;
        Produced = step.Produced + Converter->Flush(std::span<std::uint8_t>(Out).subspan(step.Produced));
        return true;
    }
};

std::vector<std::unique_ptr<TStandardRun>>& Kept() {
    static std::vector<std::unique_ptr<TStandardRun>> kept;
    return kept;
}

// The UTF-16LE rows again with UTF-16BE (their input's units swapped) and
// with "utf-16" and its mark, and UTF-7 read into and written from UTF-8 as
// well.
std::vector<TRow> WithBigEndianRows() {
    std::vector<TRow> rows = Rows();
    for (const TRow& row : Rows()) {
        if (row.From == "widestring" && row.To == "utf-8") {
            rows.push_back({"utf16be_to_utf8", row.Text, "utf-16be", row.To, "", ""});
            rows.push_back({"utf16_to_utf8", row.Text, "utf-16", row.To, "", ""});
        } else if (row.From == "utf-8" && row.To == "widestring") {
            rows.push_back({"utf8_to_utf16be", row.Text, row.From, "utf-16be", "", ""});
            rows.push_back({"utf8_to_utf16", row.Text, row.From, "utf-16", "", ""});
        } else if (row.From == "utf-7" && row.To == "widestring") {
            rows.push_back({"utf7_to_utf8", row.Text, row.From, "utf-8", "", ""});
        } else if (row.From == "widestring" && row.To == "utf-7") {
            rows.push_back({"utf8_to_utf7", row.Text, "utf-8", row.To, "", ""});
        }
    }
    return rows;
}

std::string StandardInputFor(const TRow& row, std::size_t size) {
    if (row.From != "utf-16be" && row.From != "utf-16") return InputFor(row, size);
    std::string units = InputFor({row.Conversion, row.Text, "widestring", row.To, "", ""}, size);
    // "utf-16" with the little-endian mark.
    if (row.From == "utf-16") return "\xFF\xFE" + units.substr(0, units.size() - 2);
    for (std::size_t i = 0; i + 1 < units.size(); i += 2) std::swap(units[i], units[i + 1]);
    return units;
}

}  // namespace

void RegisterStandardRows(std::size_t inputSize) {
    for (const TRow& row : WithBigEndianRows()) {
        auto run = std::make_unique<TStandardRun>();
        run->Input = StandardInputFor(row, inputSize);
        run->Converter = TBulkConverter::Create(row.From, row.To, TCharsetFamily::Standard);
        run->Out.resize(8 * run->Input.size() + TBulkConverter::kMinOutput);
        std::string problem;
        std::string expected;
        if (!ViaStandardObjects(row.From, row.To, run->Input, expected)) {
            problem = "the standard objects refuse the input";
        } else if (!run->Run()) {
            problem = "the conversion failed";
        } else if (std::string(reinterpret_cast<const char*>(run->Out.data()), run->Produced) != expected) {
            problem = "the bulk path differs from the standard objects";
        }
        TStandardRun* raw = run.get();
        Kept().push_back(std::move(run));
        const std::string title = "standard/" + row.Conversion + "/" + row.Text;
        benchmark::RegisterBenchmark(title.c_str(), [raw, problem](benchmark::State& state) {
            if (!problem.empty()) {
                state.SkipWithError(problem.c_str());
                return;
            }
            for (auto _ : state) {
                if (!raw->Run()) {
                    state.SkipWithError("the conversion failed");
                    return;
                }
            }
            state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw->Input.size()));
        })->Unit(benchmark::kMillisecond);
    }
}

}  // namespace wrenfold::bench
