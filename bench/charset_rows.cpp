#include "charset_rows.h"

#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unicode/ucnv.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bench_rows.h"
#include "charset/bulk.h"
#include "charset_texts.h"
#include "standard_rows.h"

namespace wrenfold::bench {

namespace {

// Of each text, about this many bytes of UTF-8.
constexpr std::size_t kTextSize = 1 << 20;

struct TCharsetRow {
    const char* Key;    // the standard family's
    const char* Iconv;  // glibc's name for the same mapping
    const char* Icu;    // ICU's
    const char* Language;
};

// The new charsets of the standard family, each under the peers' names for
// the mapping that it has (windows-31j for the web's Shift_JIS, windows-949
// for its EUC-KR).
constexpr TCharsetRow kRows[] = {
    {"shift_jis", "CP932", "windows-31j", "japanese"},
    {"euc-jp", "EUC-JP", "EUC-JP", "japanese"},
    {"iso-2022-jp", "ISO-2022-JP", "ISO-2022-JP", "japanese"},
    {"gbk", "GBK", "GBK", "chinese"},
    {"gb18030", "GB18030", "GB18030", "chinese"},
    {"big5", "BIG5", "Big5", "chinese-traditional"},
    {"euc-kr", "CP949", "windows-949", "korean"},
    {"utf-32", "UTF-32", "UTF-32", "japanese"},
    {"utf-32le", "UTF-32LE", "UTF-32LE", "japanese"},
    {"utf-32be", "UTF-32BE", "UTF-32BE", "japanese"},
    {"windows-1251", "CP1251", "windows-1251", "russian"},
    {"koi8-r", "KOI8-R", "KOI8-R", "russian"},
    {"koi8-u", "KOI8-U", "KOI8-U", "russian"},
    {"ibm866", "IBM866", "ibm-866", "russian"},
    {"x-mac-cyrillic", "MAC-CYRILLIC", "x-mac-cyrillic", "russian"},
    {"windows-1252", "CP1252", "windows-1252", "western"},
    {"macintosh", "MACINTOSH", "macintosh", "western"},
    {"ibm437", "IBM437", "ibm-437", "western"},
    {"ibm850", "IBM850", "ibm-850", "western"},
    {"x-cp1250", "CP1250", "windows-1250", "central"},
    {"ibm852", "IBM852", "ibm-852", "central"},
    {"windows-1253", "CP1253", "windows-1253", "greek"},
    {"windows-1254", "CP1254", "windows-1254", "turkish"},
    {"windows-1255", "CP1255", "windows-1255", "hebrew"},
    {"iso-8859-8-i", "ISO-8859-8", "ISO-8859-8", "hebrew"},
    {"windows-1256", "CP1256", "windows-1256", "arabic"},
    {"windows-1257", "CP1257", "windows-1257", "baltic"},
    {"windows-874", "CP874", "windows-874", "thai"},
    {"tis-620", "TIS-620", "TIS-620", "thai"},
};

// One conversion of one input, prepared once and run any number of times.
class TConversion {
public:
    virtual ~TConversion() = default;
    virtual bool Run(const std::string& input, std::string& output) = 0;
    // The bytes of output that the last run made.
    std::size_t Produced = 0;
};

class TWrenfold : public TConversion {
public:
    TWrenfold(const std::string& from, const std::string& to)
        : Converter_(TBulkConverter::Create(from, to, TCharsetFamily::Standard)) {}
    bool Run(const std::string& input, std::string& output) override {
        Converter_->BeginInput();
        auto* out = reinterpret_cast<std::uint8_t*>(output.data());
        const TBulkStep step = Converter_->Convert({reinterpret_cast<const std::uint8_t*>(input.data()), input.size()},
                                                   {out, output.size()}, true);
        if (step.Status != TBulkStatus::Done) return false;
        Produced = step.Produced +
                   Converter_->Flush(std::span<std::uint8_t>(out + step.Produced, output.size() - step.Produced));
        return true;
    }

private:
    std::unique_ptr<TBulkConverter> Converter_;
};

// glibc's iconv(3): one call over the whole buffer, and the one that ends
// the output.
class TIconvConversion : public TConversion {
public:
    TIconvConversion(const std::string& from, const std::string& to) : Cd_(iconv_open(to.c_str(), from.c_str())) {}
    ~TIconvConversion() override {
        if (Cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(Cd_);
    }
    bool Open() const { return Cd_ != reinterpret_cast<iconv_t>(-1); }
    bool Run(const std::string& input, std::string& output) override { return RunIconv(Cd_, input, output, Produced); }

private:
    iconv_t Cd_;
};

// ICU: ucnv_convertEx between its UTF-8 converter and the charset's, which
// takes its direct paths between UTF-8 and a table charset where it has
// them.
class TIcuConversion : public TConversion {
public:
    TIcuConversion(const std::string& from, const std::string& to) {
        Source_ = ucnv_open(from.c_str(), &Error_);
        if (U_SUCCESS(Error_)) Target_ = ucnv_open(to.c_str(), &Error_);
    }
    ~TIcuConversion() override {
        if (Source_ != nullptr) ucnv_close(Source_);
        if (Target_ != nullptr) ucnv_close(Target_);
    }
    bool Open() const { return U_SUCCESS(Error_); }
    bool Run(const std::string& input, std::string& output) override {
        UErrorCode error = U_ZERO_ERROR;
        char* o = output.data();
        const char* in = input.data();
        UChar* pivotSource = Pivot_;
        UChar* pivotTarget = Pivot_;
        ucnv_convertEx(Target_, Source_, &o, output.data() + output.size(), &in, input.data() + input.size(), Pivot_,
                       &pivotSource, &pivotTarget, Pivot_ + kPivot, true, true, &error);
        Produced = static_cast<std::size_t>(o - output.data());
        return U_SUCCESS(error);
    }

private:
    static constexpr int kPivot = 1024;
    UConverter* Source_ = nullptr;
    UConverter* Target_ = nullptr;
    UErrorCode Error_ = U_ZERO_ERROR;
    UChar Pivot_[kPivot];
};

struct TPrepared {
    std::unique_ptr<TConversion> Conversion;
    std::string Input;
    std::string Output;
};

std::vector<std::unique_ptr<TPrepared>>& Kept() {
    static std::vector<std::unique_ptr<TPrepared>> kept;
    return kept;
}

// The output of one run, or the reason there is none.
bool Output(const std::string& name, TConversion& c, const std::string& input, std::string& out, std::string& problem) {
    out.assign(4 * input.size() + 64, '\0');
    if (!c.Run(input, out)) {
        problem = name + ": the conversion failed";
        return false;
    }
    out.resize(c.Produced);
    return true;
}

void Register(const std::string& title, const std::string& name, std::unique_ptr<TConversion> conversion,
              const std::string& input, const std::string& expected, std::string problem) {
    auto prepared = std::make_unique<TPrepared>();
    prepared->Input = input;
    std::string got;
    if (problem.empty() && Output(name, *conversion, input, got, problem) && got != expected) {
        std::size_t at = 0;
        while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
        problem = name + " differs from the standard objects at byte " + std::to_string(at);
    }
    prepared->Output.assign(4 * input.size() + 64, '\0');
    prepared->Conversion = std::move(conversion);
    TPrepared* raw = prepared.get();
    Kept().push_back(std::move(prepared));
    benchmark::RegisterBenchmark(title.c_str(), [raw, problem](benchmark::State& state) {
        if (!problem.empty()) {
            state.SkipWithError(problem.c_str());
            return;
        }
        for (auto _ : state) {
            if (!raw->Conversion->Run(raw->Input, raw->Output)) {
                state.SkipWithError("the conversion failed");
                return;
            }
        }
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw->Input.size()));
    })->Unit(benchmark::kMillisecond);
}

// One direction of a row: bulk, iconv and ICU, each checked against the
// standard objects' output first.
void RegisterDirection(const std::string& conversion, const std::string& language, const std::string& from,
                       const std::string& to, const std::string& iconvFrom, const std::string& iconvTo,
                       const std::string& icuFrom, const std::string& icuTo, const std::string& input) {
    std::string expected;
    std::string problem;
    if (!ViaStandardObjects(from, to, input, expected)) problem = "the standard objects refuse the input";
    const std::string row = "/" + conversion + "/" + language;
    Register("bulk" + row, "bulk", std::make_unique<TWrenfold>(from, to), input, expected, problem);
    auto iconv = std::make_unique<TIconvConversion>(iconvFrom, iconvTo);
    const std::string iconvProblem = !problem.empty() ? problem
                                     : iconv->Open()  ? ""
                                                      : "iconv_open " + iconvFrom + " -> " + iconvTo + " failed";
    Register("iconv" + row, "iconv", std::move(iconv), input, expected, iconvProblem);
    auto icu = std::make_unique<TIcuConversion>(icuFrom, icuTo);
    const std::string icuProblem = !problem.empty() ? problem
                                   : icu->Open()    ? ""
                                                    : "ucnv_open " + icuFrom + " or " + icuTo + " failed";
    Register("icu" + row, "icu", std::move(icu), input, expected, icuProblem);
}

std::string Slug(const std::string& key) {
    std::string slug;
    for (const char c : key) slug += c == '-' ? '_' : c;
    return slug;
}

}  // namespace

void RegisterCharsetRows() {
    for (const TCharsetRow& row : kRows) {
        const std::string text = TextIn(row.Language, kTextSize);
        const TBulkResult encoded = ConvertBuffer("utf-8", row.Key, text, {.Family = TCharsetFamily::Standard});
        const std::string slug = Slug(row.Key);
        RegisterDirection(slug + "_to_utf8", row.Language, row.Key, "utf-8", row.Iconv, "UTF-8", row.Icu, "UTF-8",
                          encoded.Output);
        RegisterDirection("utf8_to_" + slug, row.Language, "utf-8", row.Key, "UTF-8", row.Iconv, "UTF-8", row.Icu,
                          text);
    }
}

}  // namespace wrenfold::bench
