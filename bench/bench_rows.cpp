#include "bench_rows.h"

#include <iconv.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <random>
#include <string_view>

#include "base/stream.h"
#include "charset/bulk.h"
#include "cpu/instruction_sets.h"
#include "charset/registry.h"
#include "classes_loop.h"

namespace wrenfold::bench {

namespace {

// Sentences of each text, in UTF-8; picked at random (a fixed seed) and
// joined until the input is full.
const std::vector<std::string>& SentencesOf(const std::string& text) {
    static const std::vector<std::string> kAscii = {
        "The quick brown fox jumps over the lazy dog.",
        "Pack my box with five dozen liquor jugs!",
        "A journey of a thousand miles begins with a single step.",
        "Mail clients keep their plug-ins in a folder beside the program, as a rule.",
        "Please read the notes (chapter 3, pages 12-14) before you start: they matter.",
        "How many bytes does a megabyte hold? 1048576, in the binary sense.",
        "\"Quoted text\", semicolons; and an e-mail address: user@example.org.",
        "Numbers like 3.14159, 2.71828 and 1.41421 appear now and then.\n",
    };
    static const std::vector<std::string> kLatin2 = {
        "Příliš žluťoučký kůň úpěl ďábelské ódy.",
        "Zażółć gęślą jaźń.",
        "Pchnąć w tę łódź jeża lub ośm skrzyń fig.",
        "Nechť již hříšné saxofony ďáblů rozezvučí síň úděsnými tóny waltzu, tanga a quickstepu.",
        "Ćma zżółkła, gdy wszedł do źródła; Łódź i Kraków leżą daleko.",
        "Na základě výsledků měření bylo rozhodnuto, že čerpadlo bude vyměněno.",
        "Mężny bądź, chroń pułk twój i sześć flag.\n",
        "Šťastný člověk se učí češtině i polštině rád.",
    };
    static const std::vector<std::string> kCyrGreek = {
        "Съешь же ещё этих мягких французских булок, да выпей чаю.",
        "Широкая электрификация южных губерний даст мощный толчок подъёму сельского хозяйства.",
        "В чащах юга жил бы цитрус? Да, но фальшивый экземпляр!",
        "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία.",
        "Γαζέες καὶ μυρτιὲς δὲν θὰ βρῶ πιὰ στὸ χρυσαφὶ ξέφωτο.",
        "Τάχιστη αλώπηξ βαφής ψημένη γη, δρασκελίζει υπέρ νωθρού κυνός.\n",
        "Эх, чужак, общий съём цен шляп (юфть) – вдрызг!",
    };
    static const std::vector<std::string> kCjk = {
        "我能吞下玻璃而不伤身体。",
        "天地玄黄，宇宙洪荒。日月盈昃，辰宿列张。",
        "いろはにほへと　ちりぬるを　わかよたれそ　つねならむ",
        "私はガラスを食べられます。それは私を傷つけません。",
        "東京は日本の首都であり、人口は約千四百万人です。",
        "中华人民共和国的首都是北京，上海是最大的城市。\n",
        "한국어 문장도 조금 섞여 있습니다.",
    };
    if (text == "ascii") return kAscii;
    if (text == "latin2") return kLatin2;
    if (text == "cyrgreek") return kCyrGreek;
    return kCjk;
}

std::string Utf16Of(const std::string& utf8) { return ConvertBuffer("utf-8", "widestring", utf8).Output; }

// The units (UTF-16LE) through glibc's UTF-7 encoder: the usual form, which
// every implementation reads alike.
std::string Utf7ByIconv(const std::string& utf16) {
    iconv_t cd = iconv_open("UTF-7", "UTF-16LE");
    std::string out(4 * utf16.size() + 16, '\0');
    char* in = const_cast<char*>(utf16.data());
    std::size_t inLeft = utf16.size();
    char* o = out.data();
    std::size_t outLeft = out.size();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv(cd, nullptr, nullptr, &o, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

std::string Encoded(const TRow& row, const std::string& utf16) {
    if (row.From == "utf-7") return Utf7ByIconv(utf16);
    return ConvertBuffer("widestring", row.From, utf16).Output;
}

// --- The implementations ------------------------------------------------------------

// The reader and writer objects over memory streams, one call per code unit,
// as wrenfold-conv drives them.
class TClasses : public TImplementation {
public:
    bool Prepare(const TRow& row, const std::string& input, std::string& problem) override {
        Row_ = row;
        In_.Write(input.data(), static_cast<std::int32_t>(input.size()));
        if (NewCharReader(row.From) == nullptr || NewCharWriter(row.To) == nullptr) {
            problem = "unknown charset";
            return false;
        }
        return true;
    }
    bool Run() override {
        std::unique_ptr<TCharReader> reader = NewCharReader(Row_.From);
        std::unique_ptr<TCharWriter> writer = NewCharWriter(Row_.To);
        In_.SetPosition(0);
        Out_.SetSize(0);
        reader->AttachStream(&In_, false);
        writer->AttachStream(&Out_, false);
        const bool ok = reference::DriveClasses(*reader, *writer, In_, false).empty();
        writer->AttachStream(nullptr, false);
        return ok;
    }
    std::string Output() const override { return std::string(Out_.Data().begin(), Out_.Data().end()); }

private:
    TRow Row_;
    TMemoryStream In_;
    TMemoryStream Out_;
};

// The bulk path, with the kernels the process chose or, for "bulk-SET", with
// those of one instruction set.
class TBulk : public TImplementation {
public:
    TBulk() = default;
    explicit TBulk(cpu::TInstructionSet set) : Set_(set), Forced_(true) {}

    bool Prepare(const TRow& row, const std::string& input, std::string& problem) override {
        // A converter keeps the kernels that were chosen when it was made.
        std::optional<cpu::TScopedInstructionSet> scope;
        if (Forced_) scope.emplace(Set_);
        Converter_ = TBulkConverter::Create(row.From, row.To);
        if (Converter_ == nullptr) {
            problem = "unknown charset";
            return false;
        }
        Input_ = input;
        Out_.resize(8 * input.size() + TBulkConverter::kMinOutput);
        return true;
    }
    bool Run() override {
        Converter_->BeginInput();
        const auto* in = reinterpret_cast<const std::uint8_t*>(Input_.data());
        const TBulkStep step = Converter_->Convert({in, Input_.size()}, Out_, true);
        if (step.Status != TBulkStatus::Done) return false;
        Produced_ = step.Produced;
        Produced_ += Converter_->Flush(std::span<std::uint8_t>(Out_).subspan(Produced_));
        return true;
    }
    std::string Output() const override { return std::string(reinterpret_cast<const char*>(Out_.data()), Produced_); }

private:
    cpu::TInstructionSet Set_ = cpu::TInstructionSet::Scalar;
    bool Forced_ = false;
    std::unique_ptr<TBulkConverter> Converter_;
    std::string Input_;
    std::vector<std::uint8_t> Out_;
    std::size_t Produced_ = 0;
};

// glibc's iconv(3): one call over the whole buffer, and the one that ends
// the output.
class TIconv : public TImplementation {
public:
    ~TIconv() override {
        if (Cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(Cd_);
    }
    bool Prepare(const TRow& row, const std::string& input, std::string& problem) override {
        Cd_ = iconv_open(row.IconvTo.c_str(), row.IconvFrom.c_str());
        if (Cd_ == reinterpret_cast<iconv_t>(-1)) {
            problem = "iconv_open " + row.IconvFrom + " -> " + row.IconvTo + ": " + std::strerror(errno);
            return false;
        }
        Input_ = input;
        Out_.assign(8 * input.size() + 16, '\0');
        return true;
    }
    bool Run() override { return RunIconv(Cd_, Input_, Out_, Produced_); }
    std::string Output() const override { return Out_.substr(0, Produced_); }

private:
    iconv_t Cd_ = reinterpret_cast<iconv_t>(-1);
    std::string Input_;
    std::string Out_;
    std::size_t Produced_ = 0;
};

// ICU: ucnv_toUChars / ucnv_fromUChars (every row has UTF-16LE on one side,
// which is ICU's own UChar here), or ucnv_convertEx between two converters;
// Prepare times both and keeps the faster.
class TIcu : public TImplementation {
public:
    ~TIcu() override {
        if (Conv_ != nullptr) ucnv_close(Conv_);
        if (Utf16_ != nullptr) ucnv_close(Utf16_);
    }
    bool Prepare(const TRow& row, const std::string& input, std::string& problem) override {
        ToUnicode_ = row.To == "widestring";
        const std::string& name = ToUnicode_ ? row.IconvFrom : row.IconvTo;
        UErrorCode error = U_ZERO_ERROR;
        Conv_ = ucnv_open(name.c_str(), &error);
        UErrorCode error16 = U_ZERO_ERROR;
        Utf16_ = ucnv_open("UTF-16LE", &error16);
        if (U_FAILURE(error) || U_FAILURE(error16)) {
            problem = "ucnv_open " + name + ": " + u_errorName(error);
            return false;
        }
        Input_ = input;
        Units_.assign(input.size() / 2, 0);
        std::memcpy(Units_.data(), input.data(), 2 * Units_.size());
        Out_.assign(8 * input.size() + 16, '\0');
        // Both ways once, then the faster of a few runs each.
        double best[2] = {1e30, 1e30};
        for (int way = 0; way < 2; ++way) {
            UseConvertEx_ = way == 1;
            for (int i = 0; i < 3; ++i) {
                const auto start = std::chrono::steady_clock::now();
                if (!Run()) {
                    problem = std::string("ICU failed: ") + u_errorName(LastError_);
                    return false;
                }
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                best[way] = std::min(best[way], seconds);
            }
        }
        UseConvertEx_ = best[1] < best[0];
        return true;
    }
    bool Run() override {
        UErrorCode error = U_ZERO_ERROR;
        if (UseConvertEx_) {
            UConverter* source = ToUnicode_ ? Conv_ : Utf16_;
            UConverter* target = ToUnicode_ ? Utf16_ : Conv_;
            char* o = Out_.data();
            const char* in = Input_.data();
            ucnv_convertEx(target, source, &o, Out_.data() + Out_.size(), &in, Input_.data() + Input_.size(), Pivot_,
                           &PivotSource_, &PivotTarget_, Pivot_ + kPivot, true, true, &error);
            Produced_ = static_cast<std::size_t>(o - Out_.data());
        } else if (ToUnicode_) {
            ucnv_resetToUnicode(Conv_);
            const int32_t n =
                ucnv_toUChars(Conv_, reinterpret_cast<UChar*>(Out_.data()), static_cast<int32_t>(Out_.size() / 2),
                              Input_.data(), static_cast<int32_t>(Input_.size()), &error);
            Produced_ = 2 * static_cast<std::size_t>(n);
        } else {
            ucnv_resetFromUnicode(Conv_);
            const int32_t n = ucnv_fromUChars(Conv_, Out_.data(), static_cast<int32_t>(Out_.size()), Units_.data(),
                                              static_cast<int32_t>(Units_.size()), &error);
            Produced_ = static_cast<std::size_t>(n);
        }
        LastError_ = error;
        return U_SUCCESS(error);
    }
    std::string Output() const override { return Out_.substr(0, Produced_); }
    std::string Variant() const override {
        return UseConvertEx_ ? "ucnv_convertEx" : ToUnicode_ ? "ucnv_toUChars" : "ucnv_fromUChars";
    }

private:
    static constexpr int kPivot = 1024;
    UConverter* Conv_ = nullptr;
    UConverter* Utf16_ = nullptr;
    bool ToUnicode_ = false;
    bool UseConvertEx_ = false;
    std::string Input_;
    std::vector<UChar> Units_;
    std::string Out_;
    std::size_t Produced_ = 0;
    UChar Pivot_[kPivot];
    UChar* PivotSource_ = Pivot_;
    UChar* PivotTarget_ = Pivot_;
    UErrorCode LastError_ = U_ZERO_ERROR;
};

// The code units (UTF-16LE) that the UTF-7 reader makes of the bytes.
std::string ReadBackUtf7(const std::string& bytes) {
    const TBulkResult result = ConvertBuffer("utf-7", "widestring", bytes);
    return result.Failures.empty() ? result.Output : std::string("(undecodable)");
}

}  // namespace

bool RunIconv(iconv_t cd, const std::string& input, std::string& output, std::size_t& produced) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char* o = output.data();
    std::size_t outLeft = output.size();
    if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1)) return false;
    if (iconv(cd, nullptr, nullptr, &o, &outLeft) == static_cast<std::size_t>(-1)) return false;
    produced = output.size() - outLeft;
    return true;
}

std::vector<TRow> Rows() {
    struct TConversion {
        const char* Name;
        const char* From;
        const char* To;
        const char* IconvFrom;
        const char* IconvTo;
        bool UtfRow;
    };
    static constexpr TConversion kConversions[] = {
        {"utf8_to_utf16le", "utf-8", "widestring", "UTF-8", "UTF-16LE", true},
        {"utf16le_to_utf8", "widestring", "utf-8", "UTF-16LE", "UTF-8", true},
        {"iso88592_to_utf16le", "iso-8859-2", "widestring", "ISO-8859-2", "UTF-16LE", false},
        {"utf16le_to_iso88592", "widestring", "iso-8859-2", "UTF-16LE", "ISO-8859-2", false},
        {"cp1250_to_utf16le", "cp-1250", "widestring", "CP1250", "UTF-16LE", false},
        {"utf16le_to_cp1250", "widestring", "cp-1250", "UTF-16LE", "CP1250", false},
        {"utf7_to_utf16le", "utf-7", "widestring", "UTF-7", "UTF-16LE", true},
        {"utf16le_to_utf7", "widestring", "utf-7", "UTF-16LE", "UTF-7", true},
    };
    std::vector<TRow> rows;
    for (const TConversion& c : kConversions) {
        for (const char* text : {"ascii", "latin2", "cyrgreek", "cjk"}) {
            const std::string name = text;
            if (!c.UtfRow && (name == "cyrgreek" || name == "cjk")) continue;
            rows.push_back({c.Name, text, c.From, c.To, c.IconvFrom, c.IconvTo});
        }
    }
    return rows;
}

std::string InputFor(const TRow& row, std::size_t size) {
    const std::vector<std::string>& sentences = SentencesOf(row.Text);
    std::mt19937 random(20240611);
    const std::string space = row.From == "widestring" ? std::string("\x20\x00", 2) : std::string(" ");
    std::string input;
    for (;;) {
        const std::string& sentence = sentences[random() % sentences.size()];
        const std::string piece = Encoded(row, Utf16Of(sentence + " "));
        if (input.size() + piece.size() > size) break;
        input += piece;
    }
    while (input.size() + space.size() <= size) input += space;
    return input;
}

std::vector<std::string> ImplementationNames() { return {"classes", "bulk", "iconv", "icu"}; }

std::vector<std::string> BulkFormNames() {
    std::vector<std::string> names;
    for (const cpu::TInstructionSet set : cpu::SupportedInstructionSets()) {
        names.push_back("bulk-" + std::string(cpu::InstructionSetName(set)));
    }
    return names;
}

std::unique_ptr<TImplementation> NewImplementation(const std::string& name) {
    if (name == "classes") return std::make_unique<TClasses>();
    if (name == "bulk") return std::make_unique<TBulk>();
    cpu::TInstructionSet set = cpu::TInstructionSet::Scalar;
    if (name.starts_with("bulk-") && cpu::InstructionSetFromName(std::string_view(name).substr(5), set)) {
        return std::make_unique<TBulk>(set);
    }
    if (name == "iconv") return std::make_unique<TIconv>();
    if (name == "icu") return std::make_unique<TIcu>();
    return nullptr;
}

bool OutputAgrees(const TRow& row, const std::string& implementation, const std::string& output,
                  const std::string& expected, std::string& problem) {
    if (output == expected) return true;
    if (row.To == "utf-7" && implementation != "classes" && !implementation.starts_with("bulk")) {
        if (ReadBackUtf7(output) == ReadBackUtf7(expected)) return true;
        problem = "the UTF-7 reader reads the output back to other units than the classes' output";
        return false;
    }
    std::size_t at = 0;
    while (at < output.size() && at < expected.size() && output[at] == expected[at]) ++at;
    problem = "output differs from the classes' at byte " + std::to_string(at) + " (" + std::to_string(output.size()) +
              " bytes, expected " + std::to_string(expected.size()) + ")";
    return false;
}

}  // namespace wrenfold::bench
