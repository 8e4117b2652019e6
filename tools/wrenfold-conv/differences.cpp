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
#include "base/stream.h"
#include "charset/names.h"
#include "charset/registry.h"
#include "charset/standard.h"
#include "charset/standard/codec.h"
#include "exit_status.h"
#include "printable.h"
#include "report.h"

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
        return Refused == other.Refused && (Refused || CodePoint == other.CodePoint);
    }
};

std::string CodePointText(char32_t codePoint) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
    return text;
}

// "system U+00FA", "standard: invalid continuation byte, U+007A".
std::string ReadingText(const char* who, const std::vector<TItem>& items) {
    std::string text = who;
    if (items.empty()) return text + " nothing";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].Refused) {
            text += (i == 0 ? ": " : ", ") + items[i].Message;
        } else {
            text += (i > 0 && items[i - 1].Refused ? ", " : " ") + CodePointText(items[i].CodePoint);
        }
    }
    return text;
}

std::string HexBytes(const std::vector<std::uint8_t>& data, std::int32_t from, std::int32_t to) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::int32_t i = from; i < to; ++i) {
        if (!text.empty()) text += ' ';
        text += kDigits[data[static_cast<std::size_t>(i)] >> 4];
        text += kDigits[data[static_cast<std::size_t>(i)] & 0x0F];
    }
    return text;
}

// A reader over the shared input at its own position.
class TSide {
public:
    TSide(std::unique_ptr<TCharReader> reader, TMemoryStream& input, bool zeroIsNoUnit, bool points)
        : Reader_(std::move(reader)), Input_(input), ZeroIsNoUnit_(zeroIsNoUnit), Points_(points) {
        Reader_->AttachStream(&Input_, false);
    }
    ~TSide() { Reader_->AttachStream(nullptr, false); }

    std::int32_t Position() const { return Position_; }
    bool AtEnd() {
        Input_.SetPosition(Position_);
        const bool atEnd = Ended_ || Reader_->AtEnd();
        Position_ = Input_.Position();
        return atEnd;
    }

    // One read, its item appended (a unit the system's UTF-7 reader did not
    // make adds none). False at the end.
    bool Read(std::vector<TItem>& items) {
        if (AtEnd()) return false;
        const std::int32_t before = Position_;
        Input_.SetPosition(Position_);
        try {
            char32_t codePoint = 0;
            if (Points_) {
                codePoint = static_cast<standard::TStandardReader&>(*Reader_).ReadPoint();
            } else {
                codePoint = Reader_->ReadChar();
            }
            if (!(codePoint == 0 && ZeroIsNoUnit_)) items.push_back({false, codePoint, {}});
        } catch (const Exception& e) {
            items.push_back({true, 0, e.Message().empty() ? std::string("no character") : e.Message()});
            // A refusal that took nothing would come back for ever.
            if (Input_.Position() == before) Ended_ = true;
        }
        Position_ = Input_.Position();
        return true;
    }

private:
    std::unique_ptr<TCharReader> Reader_;
    TMemoryStream& Input_;
    bool ZeroIsNoUnit_;
    bool Points_;
    std::int32_t Position_ = 0;
    bool Ended_ = false;
};

// The system's units as code points, a pair joined, so that they compare
// with the standard reader's.
std::vector<TItem> JoinPairs(const std::vector<TItem>& items) {
    std::vector<TItem> joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TItem& item = items[i];
        if (!item.Refused && standard::IsHighSurrogate(item.CodePoint) && i + 1 < items.size() &&
            !items[i + 1].Refused && standard::IsLowSurrogate(items[i + 1].CodePoint)) {
            joined.push_back({false, standard::JoinSurrogates(item.CodePoint, items[i + 1].CodePoint), {}});
            ++i;
        } else {
            joined.push_back(item);
        }
    }
    return joined;
}

// Refusals in a row as one: bytes refused in one piece or in several are
// refused all the same.
std::vector<TItem> RefusalsJoined(const std::vector<TItem>& items) {
    std::vector<TItem> joined;
    for (const TItem& item : items) {
        if (!(item.Refused && !joined.empty() && joined.back().Refused)) joined.push_back(item);
    }
    return joined;
}

bool ReadWhole(std::FILE* file, TMemoryStream& into) {
    std::vector<char> block(64 * 1024);
    for (;;) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), file);
        if (got > 0) {
            if (into.Size() > INT32_MAX - static_cast<std::int32_t>(got)) {
                errno = EFBIG;
                return false;
            }
            into.Write(block.data(), static_cast<std::int32_t>(got));
        }
        if (got < block.size()) return std::ferror(file) == 0;
    }
}

// The number of stretches read differently; each reported on standard
// output.
long long CompareInput(const std::string& key, const std::string& shown, TMemoryStream& input) {
    const std::vector<std::uint8_t>& data = input.Data();
    TSide system(NewCharReader(key), input, ReaderZeroIsNoUnit(key), false);
    TSide standard(NewStandardReader(key), input, false, true);
    long long differences = 0;
    for (;;) {
        const bool systemEnded = system.AtEnd();
        const bool standardEnded = standard.AtEnd();
        if (systemEnded && standardEnded) break;
        const std::int32_t start = std::min(system.Position(), standard.Position());
        std::vector<TItem> systemItems;
        std::vector<TItem> standardItems;
        system.Read(systemItems);
        standard.Read(standardItems);
        // On until both stand at the same byte again; AtEnd may take bytes
        // that give nothing (a "-" that ends a UTF-7 run).
        auto apart = [&]() {
            system.AtEnd();
            standard.AtEnd();
            return system.Position() != standard.Position();
        };
        while (apart()) {
            if (system.Position() < standard.Position()) {
                if (!system.Read(systemItems)) break;
            } else if (!standard.Read(standardItems)) {
                break;
            }
        }
        systemItems = JoinPairs(systemItems);
        if (RefusalsJoined(systemItems) == RefusalsJoined(standardItems)) continue;
        ++differences;
        const std::int32_t end = std::max(system.Position(), standard.Position());
        std::printf("wrenfold-conv: %s: byte %ld: %s: %s, %s\n", shown.c_str(), static_cast<long>(start),
                    HexBytes(data, start, end).c_str(), ReadingText("system", systemItems).c_str(),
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
    if (options.Files.empty()) options.Files.emplace_back("-");
    bool failed = false;
    for (const std::string& name : options.Files) {
        const std::string shown = name == "-" ? std::string("-") : ShownName(name);
        std::FILE* file = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
        if (file == nullptr) {
            Complain(shown + ": cannot open: " + std::strerror(errno));
            failed = true;
            continue;
        }
        TMemoryStream input;
        const bool read = ReadWhole(file, input);
        const int error = errno;
        if (file != stdin) std::fclose(file);
        if (!read) {
            Complain(shown + ": cannot read: " + std::strerror(error));
            failed = true;
            continue;
        }
        input.SetPosition(0);
        const long long differences = CompareInput(*key, shown, input);
        std::printf("wrenfold-conv: %s: %lld %s read differently\n", shown.c_str(), differences,
                    differences == 1 ? "place" : "places");
        failed = failed || differences > 0;
    }
    const int outputStatus = StandardOutputStatus();
    return failed || outputStatus != kExitOk ? kExitFailed : kExitOk;
}

}  // namespace wrenfold::conv
