// Messages of any bytes through the message reader. The first byte picks
// mbox or not and what bodies are wanted, the second the size of the
// pieces fed; the rest is the input. Checked: the events nest as the tree
// does, every fault lies inside the input, text comes out as UTF-8, the
// decoded sizes are what the bodies gave, pieces read as one piece does,
// and the reader's memory stays under a bound that the input, repeated
// many times over, does not raise. Every filename the reader finds, and
// the input itself taken as one, made safe by extract's SafeFileName: a
// name of one folder's entry that neither Linux nor Windows takes for
// anything else.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "mime/message/reader.h"
#include "safe_name.h"
#include "text/ascii.h"
#include "text/utf.h"

namespace {

using namespace wrenfold::mime;

// Small limits, so that inputs reach them; the bound follows from them.
constexpr int kMaxDepth = 6;
constexpr std::size_t kMaxField = 300;
constexpr std::size_t kBound = 256 * 1024;

// What a safe name never holds, said of it; empty for a safe one.
std::string Unsafe(const std::string& name) {
    if (name.size() > wrenfold::mime_tool::kMaxSafeName) return "too long";
    if (!name.empty() && (name.front() == '.' || name.front() == ' ' || name.back() == '.' || name.back() == ' ')) {
        return "a dot or a space at an end";
    }
    std::u16string units;
    if (wrenfold::text::Utf8ToUtf16(name, units).Error != wrenfold::text::UtfError::None) return "not UTF-8";
    for (const char16_t u : units) {
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) ||
            u == 0x200E || u == 0x200F || u == 0x061C) {
            return "a control or direction character";
        }
        if (u < 0x80 && std::string_view("/\\<>:\"|?*").find(static_cast<char>(u)) != std::string_view::npos) {
            return "a character a folder or Windows takes";
        }
    }
    std::string stem = wrenfold::text::AsciiLowered(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$"}) {
        if (stem == device) return "a device's name";
    }
    if (stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '0' && stem[3] <= '9') {
        return "a device's name";
    }
    return {};
}

void CheckSafeName(std::string_view given) {
    const std::string safe = wrenfold::mime_tool::SafeFileName(given);
    FUZZ_CHECK(Unsafe(safe).empty(), Unsafe(safe) + ": " + wrenfold::fuzz::Hex(std::string(given)));
    FUZZ_CHECK(wrenfold::mime_tool::SafeFileName(safe) == safe, wrenfold::fuzz::Hex(std::string(given)));
}

class TChecker : public TMessageEvents {
public:
    TChecker(TBodyWanted wanted, std::int64_t size) : Wanted_(wanted), Size_(size) {}

    void MessageBegin(std::int64_t index, std::int64_t offset, std::string_view) override {
        FUZZ_CHECK(!InMessage_ && Open_.empty() && index == Messages_ + 1, Log);
        FUZZ_CHECK(offset >= 0 && offset <= Size_, Log);
        InMessage_ = true;
        ++Messages_;
        Log += "M" + std::to_string(offset) + ";";
    }
    void Field(const TEntity& e, const THeaderField& field) override {
        FUZZ_CHECK(InMessage_ && field.Offset >= e.HeaderOffset && field.Offset <= Size_, Log);
        Log += "F" + field.Name + "=" + field.Value + ";";
    }
    TBodyWanted HeaderEnd(const TEntity& e) override {
        FUZZ_CHECK(InMessage_ && e.BodyOffset >= e.HeaderOffset && e.BodyOffset <= Size_, Log);
        FUZZ_CHECK(e.Depth == static_cast<int>(Open_.size()), Log);
        Open_.push_back(e.Kind);
        Body_ = 0;
        CheckSafeName(e.Filename);
        Log += "H" + e.Number + " " + e.Type + " " + e.Charset + " " + e.Encoding + " " + e.Filename + ";";
        return Wanted_;
    }
    void Body(const TEntity& e, std::span<const std::uint8_t> data) override {
        FUZZ_CHECK(!Open_.empty() && Open_.back() == TEntityKind::Leaf && e.Kind == TEntityKind::Leaf, Log);
        Body_ += static_cast<std::int64_t>(data.size());
        Text_.append(reinterpret_cast<const char*>(data.data()), data.size());
    }
    void EntityEnd(const TEntity& e) override {
        FUZZ_CHECK(!Open_.empty() && Open_.back() == e.Kind, Log);
        FUZZ_CHECK(e.EndOffset >= e.BodyOffset && e.EndOffset <= Size_, Log);
        if (e.Kind == TEntityKind::Leaf && Wanted_ == TBodyWanted::Bytes) FUZZ_CHECK(e.DecodedSize == Body_, Log);
        if (Wanted_ == TBodyWanted::Text) {
            std::u16string units;
            FUZZ_CHECK(wrenfold::text::Utf8ToUtf16(Text_, units).Error == wrenfold::text::UtfError::None,
                       wrenfold::fuzz::Hex(Text_));
        }
        Log += "E" + e.Number + " " + std::to_string(e.EndOffset) + " " + std::to_string(e.DecodedSize) + ":" +
               wrenfold::fuzz::Hex(Text_) + ";";
        Text_.clear();
        Open_.pop_back();
    }
    void MessageEnd(std::int64_t, std::int64_t offset) override {
        FUZZ_CHECK(InMessage_ && Open_.empty() && offset <= Size_, Log);
        InMessage_ = false;
    }
    void Fault(const TMessageFault& fault) override {
        FUZZ_CHECK(fault.Offset >= 0 && fault.Offset <= Size_ && !fault.Message.empty(), Log + fault.Message);
        Log += "!" + std::to_string(fault.Offset) + fault.Message + ";";
    }

    std::string Log;

private:
    TBodyWanted Wanted_;
    std::int64_t Size_;
    bool InMessage_ = false;
    std::int64_t Messages_ = 0;
    std::vector<TEntityKind> Open_;
    std::int64_t Body_ = 0;
    std::string Text_;
};

TReaderOptions Options(bool mbox) {
    TReaderOptions options;
    options.Mbox = mbox;
    options.MaxDepth = kMaxDepth;
    options.MaxFieldBytes = kMaxField;
    options.Fallback = "iso-8859-2";
    return options;
}

std::string Read(std::string_view input, bool mbox, TBodyWanted wanted, std::size_t piece, int times) {
    TChecker checker(wanted, static_cast<std::int64_t>(input.size()) * times);
    TMessageReader reader(checker, Options(mbox));
    for (int t = 0; t < times; ++t) {
        for (std::size_t i = 0; i < input.size(); i += piece) {
            reader.Feed(input.substr(i, piece));
            FUZZ_CHECK(reader.MemoryInUse() <= kBound, std::to_string(reader.MemoryInUse()));
        }
    }
    reader.Finish();
    return checker.Log;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    wrenfold::fuzz::EnsureLoaded();
    wrenfold::fuzz::FuzzInput in(data, size);
    const std::uint8_t flags = in.Byte();
    const std::size_t piece = in.Byte() % 64 + 1;
    const std::string_view input = in.Rest();
    const bool mbox = (flags & 1) != 0;
    const auto wanted = static_cast<TBodyWanted>((flags >> 1) % 3);
    CheckSafeName(input.substr(0, 400));
    const std::string whole = Read(input, mbox, wanted, input.size() + 1, 1);
    FUZZ_CHECK(Read(input, mbox, wanted, piece, 1) == whole, "in pieces of " + std::to_string(piece));
    // Many times over, the bound still holds.
    if (input.size() < 4096) Read(input, mbox, wanted, 4096, 8);
    return 0;
}
