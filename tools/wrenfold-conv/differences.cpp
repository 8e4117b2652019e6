#include "differences.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/exception.h"
#include "charset/names.h"
#include "charset/registry.h"
#include "charset/standard.h"
#include "charset/standard/codec.h"
#include "charset/utf7.h"
#include "exit_status.h"
#include "printable.h"
#include "report.h"
#include "shared_input.h"

namespace wrenfold::conv {

namespace {

using tools::Printable;
using tools::ShownName;

// One thing a reader made of some bytes: a code point, or a refusal.
struct TItem {
    bool Refused = false;
    char32_t CodePoint = 0;
    std::string Message;
    // Two refusals of the same bytes are one reading, whatever their words.
    bool operator==(const TItem& other) const {
        // The code point is compared only when neither side is a refusal.
        return Refused == other.Refused && (Refused || CodePoint == other.CodePoint);
    }
};

std::string CodePointText(char32_t codePoint) {
    char text[16];
    // At least four digits, more when needed: U+0041, U+1F600. Even eight digits fit the buffer.
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
    return text;
}

// "system U+00FA", "standard: invalid continuation byte, U+007A". Refusals
// in a row are one reading, shown by the first one's words.
std::string ReadingText(const char* who, const std::vector<TItem>& items) {
    std::string text = who;
    if (items.empty()) return text + " nothing";
    for (std::size_t i = 0; i < items.size(); ++i) {
        const bool afterRefusal = i > 0 && items[i - 1].Refused;
        if (items[i].Refused) {
            if (!afterRefusal) text += (i == 0 ? ": " : ", ") + items[i].Message;
        } else {
            text += (afterRefusal ? ", " : " ") + CodePointText(items[i].CodePoint);
        }
    }
    return text;
}

std::string HexBytes(const TSharedInput& input, std::int64_t from, std::int64_t to) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::int64_t i = from; i < to; ++i) {
        if (!text.empty()) text += ' ';
        text += kDigits[input.At(i) >> 4];
        text += kDigits[input.At(i) & 0x0F];
    }
    return text;
}

// A reader over the shared input at its own position.
class TSide {
public:
    TSide(std::unique_ptr<TCharReader> reader, TSharedInput& input, bool zeroIsNoUnit, bool points)
        : Stream_(input), Reader_(std::move(reader)), ZeroIsNoUnit_(zeroIsNoUnit), Points_(points) {
        Reader_->AttachStream(&Stream_, false);
    }
    ~TSide() { Reader_->AttachStream(nullptr, false); }

    std::int64_t Offset() const { return Stream_.Offset(); }
    bool AtEnd() { return Stopped_ || Reader_->AtEnd(); }
    // Whether the reader holds a unit that the bytes read so far made (the
    // system's UTF-7 reader, after a run that a character other than "-"
    // ended): that unit belongs to the bytes before Offset.
    bool Holding() const {
        const auto* utf7 = dynamic_cast<const TUTF7Reader*>(Reader_.get());
        return !Stopped_ && utf7 != nullptr && utf7->Pending() != 0;
    }

    // One read, its item appended (a unit the system's UTF-7 reader did not
    // make adds none). False at the end.
    bool Read(std::vector<TItem>& items) {
        if (AtEnd()) return false;
        const std::int64_t before = Offset();
        try {
            char32_t codePoint = 0;
            if (Points_) {
                codePoint = static_cast<standard::TStandardReader&>(*Reader_).ReadPoint();
            } else {
                codePoint = Reader_->ReadChar();
            }
            if (!(codePoint == 0 && ZeroIsNoUnit_)) items.push_back({false, codePoint, {}});
        } catch (const Exception& e) {
            // A refusal may take no byte and still move the reader on (the
            // byte that ends a UTF-7 run is read next); a second one at the
            // same place would come back for ever.
            if (Offset() == before) {
                if (StuckAt_ == before) {
                    Stopped_ = true;
                    return false;
                }
                StuckAt_ = before;
            }
            items.push_back({true, 0, e.Message().empty() ? std::string("no character") : e.Message()});
        }
        return true;
    }

private:
    TSharedInputStream Stream_;
    std::unique_ptr<TCharReader> Reader_;
    bool ZeroIsNoUnit_;
    bool Points_;
    bool Stopped_ = false;
    std::int64_t StuckAt_ = -1;
};

// The system's units as code points, a pair joined, so that they compare
// with the standard reader's; in place, as this runs for every character.
void JoinPairs(std::vector<TItem>& items) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TItem& item = items[i];
        if (!item.Refused && standard::IsHighSurrogate(item.CodePoint) && i + 1 < items.size() &&
            !items[i + 1].Refused && standard::IsLowSurrogate(items[i + 1].CodePoint)) {
            items[kept++] = {false, standard::JoinSurrogates(item.CodePoint, items[i + 1].CodePoint), {}};
            ++i;
        } else {
            if (kept != i) items[kept] = std::move(items[i]);
            ++kept;
        }
    }
    items.resize(kept);
}

// Whether the two read the same, refusals in a row as one: bytes refused
// in one piece or in several are refused all the same.
bool SameReading(const std::vector<TItem>& a, const std::vector<TItem>& b) {
    std::size_t i = 0;
    std::size_t j = 0;
    const auto skipRefusals = [](const std::vector<TItem>& items, std::size_t& at) {
        if (at < items.size() && items[at].Refused) {
            while (at + 1 < items.size() && items[at + 1].Refused) ++at;
        }
    };
    for (;; ++i, ++j) {
        skipRefusals(a, i);
        skipRefusals(b, j);
        if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
        if (!(a[i] == b[j])) return false;
    }
}

// Reads on from where the two sides stood together until they stand at the
// same byte again with nothing held; AtEnd may take bytes that give
// nothing (a "-" that ends a UTF-7 run).
void ReadStretch(TSide& system, TSide& standard, std::vector<TItem>& systemItems, std::vector<TItem>& standardItems) {
    system.Read(systemItems);
    standard.Read(standardItems);
    for (;;) {
        system.AtEnd();
        standard.AtEnd();
        const bool systemBehind = system.Holding() || system.Offset() < standard.Offset();
        if (!systemBehind && system.Offset() == standard.Offset()) return;
        if (!(systemBehind ? system.Read(systemItems) : standard.Read(standardItems))) return;
    }
}

// The number of stretches read differently, as the input comes; each
// reported on standard output.
long long CompareInput(const std::string& key, const std::string& shown, TSharedInput& input) {
    TSide system(NewCharReader(key), input, ReaderZeroIsNoUnit(key), false);
    TSide standard(NewStandardReader(key), input, false, true);
    long long differences = 0;
    // Kept from one stretch to the next: a stretch is mostly a character.
    std::vector<TItem> systemItems;
    std::vector<TItem> standardItems;
    for (;;) {
        input.Release(std::min(system.Offset(), standard.Offset()));
        const bool systemEnded = system.AtEnd();
        const bool standardEnded = standard.AtEnd();
        if (systemEnded && standardEnded) break;
        const std::int64_t start = std::min(system.Offset(), standard.Offset());
        systemItems.clear();
        standardItems.clear();
        ReadStretch(system, standard, systemItems, standardItems);
        JoinPairs(systemItems);
        if (SameReading(systemItems, standardItems)) continue;
        ++differences;
        const std::int64_t end = std::max(system.Offset(), standard.Offset());
        std::printf("wrenfold-conv: %s: byte %lld: %s: %s, %s\n", shown.c_str(), static_cast<long long>(start),
                    HexBytes(input, start, end).c_str(), ReadingText("system", systemItems).c_str(),
                    ReadingText("standard", standardItems).c_str());
    }
    return differences;
}

}  // namespace

int RunDifferences(TOptions& options) {
    const std::optional<std::string> key = ResolveCharsetName(options.From);
    if (!key) {
        Complain("unknown charset '" + Printable(options.From) + "'");
        return kExitUsage;
    }
    // The report goes to standard output: a count of nothing would read as
    // success.
    if (options.OutputClosed) {
        Complain("standard output is closed; nothing compared");
        return kExitFailed;
    }
    if (options.Files.empty()) options.Files.emplace_back("-");
    bool failed = false;
    for (const std::string& name : options.Files) {
        const std::string shown = name == "-" ? std::string("-") : ShownName(name);
        if (name == "-" && options.InputClosed) {
            Complain("-: standard input is closed");
            failed = true;
            continue;
        }
        std::FILE* file = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
        if (file == nullptr) {
            Complain(shown + ": cannot open: " + std::strerror(errno));
            failed = true;
            continue;
        }
        TSharedInput input(file);
        const long long differences = CompareInput(*key, shown, input);
        if (file != stdin) std::fclose(file);
        if (input.ReadFailed()) {
            Complain(shown + ": cannot read: " + std::strerror(input.ReadError()));
            failed = true;
            continue;
        }
        std::printf("wrenfold-conv: %s: %lld %s read differently\n", shown.c_str(), differences,
                    differences == 1 ? "place" : "places");
        failed = failed || differences > 0;
    }
    const int outputStatus = StandardOutputStatus();
    return failed || outputStatus != kExitOk ? kExitFailed : kExitOk;
}

}  // namespace wrenfold::conv
