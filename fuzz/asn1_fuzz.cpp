// The DER/BER reader, and wrenfold-asn1's PEM scanner before it, on any
// bytes. The first byte: bit 0 looks for DER inside strings, bit 1 makes
// the value limit 16 bytes, bits 2 and 3 hand the input over in pieces of
// 1, 7 or 64 bytes or whole, bit 4 reads it as PEM first. Read whole and
// read in pieces, the reader must tell the same; its elements come in the
// input's order, within the input when no fault stopped it, at depths
// below the limit, and with text values in UTF-8; a fatal fault is the
// last thing told.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "asn1/reader.h"
#include "fuzz_support.h"
#include "pem.h"
#include "text/utf.h"

namespace {

using wrenfold::asn1::TAsn1Element;
using wrenfold::asn1::TAsn1Fault;

struct TLog : wrenfold::asn1::TAsn1Sink {
    void Element(const TAsn1Element& e) override {
        FUZZ_CHECK(!Stopped, "an element after a fatal fault");
        FUZZ_CHECK(Elements.empty() || e.Offset > Elements.back().Offset, "elements out of order");
        FUZZ_CHECK(e.Depth < 64, "an element past the depth limit");
        if (e.Kind == wrenfold::asn1::TAsn1ValueKind::Text) {
            for (std::size_t i = 0; i < e.Value.size();) {
                const wrenfold::text::Utf8Step step = wrenfold::text::DecodeUtf8CodePoint(e.Value.substr(i));
                FUZZ_CHECK(step.Error == wrenfold::text::UtfError::None, "a text value that is not UTF-8");
                i += step.Length;
            }
        }
        Elements.push_back(e);
        Lines += std::to_string(e.Offset) + "/" + std::to_string(e.Depth) + "/" + std::to_string(e.HeaderLength) + "/" +
                 std::to_string(e.Length) + "/" + std::to_string(e.Tag) + "/" + std::string(e.Value) + "/" +
                 std::string(e.Name) + (e.Encapsulates ? "/enc" : "") + "\n";
    }
    void Fault(const TAsn1Fault& f) override {
        FUZZ_CHECK(!Stopped, "a fault after a fatal fault");
        Stopped = f.Fatal;
        Lines += (f.Fatal ? "fatal " : "value ") + std::to_string(f.Offset) + " " + f.Message + "\n";
    }
    std::vector<TAsn1Element> Elements;
    std::string Lines;
    bool Stopped = false;
};

std::string ReadDer(std::span<const std::uint8_t> der, const wrenfold::asn1::TAsn1Options& options, std::size_t piece) {
    TLog log;
    wrenfold::asn1::TAsn1Reader reader(log, options);
    for (std::size_t at = 0; at < der.size(); at += piece)
        reader.Update(der.subspan(at, std::min(piece, der.size() - at)));
    reader.Finish();
    if (!log.Stopped) {
        for (const TAsn1Element& e : log.Elements) {
            if (!e.Indefinite) FUZZ_CHECK(e.Offset + e.HeaderLength + e.Length <= der.size(), "past the end");
        }
    }
    return log.Lines;
}

struct TPemLog : wrenfold::asn1tool::TPemHandler {
    void BeginBlock(std::string_view label) override {
        Lines += "begin " + std::string(label) + "\n";
        Blocks.emplace_back();
    }
    void Data(std::span<const std::uint8_t> bytes) override {
        FUZZ_CHECK(!Blocks.empty(), "data outside a block");
        Blocks.back().append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    void EndBlock() override { Lines += "end " + wrenfold::fuzz::Hex(Blocks.back()) + "\n"; }
    void Fault(std::uint64_t offset, const std::string& message) override {
        Lines += "fault " + std::to_string(offset) + " " + message + "\n";
    }
    std::string Lines;
    std::vector<std::string> Blocks;
};

TPemLog ScanPem(std::span<const std::uint8_t> text, std::size_t piece) {
    TPemLog log;
    wrenfold::asn1tool::TPemScanner scanner(log);
    for (std::size_t at = 0; at < text.size(); at += piece)
        scanner.Update(text.subspan(at, std::min(piece, text.size() - at)));
    scanner.Finish();
    return log;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wrenfold::fuzz::EnsureLoaded();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    wrenfold::fuzz::FuzzInput input(data, size);
    const std::uint8_t flags = input.Byte();
    const std::string_view rest = input.Rest();
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size());
    wrenfold::asn1::TAsn1Options options;
    options.ReadEncapsulated = (flags & 1) != 0;
    if ((flags & 2) != 0) options.ValueLimit = 16;
    static constexpr std::size_t kPieces[] = {1, 7, 64, SIZE_MAX};
    const std::size_t piece = kPieces[(flags >> 2) & 3];
    std::vector<std::string> ders;
    if ((flags & 16) != 0) {
        const TPemLog whole = ScanPem(bytes, SIZE_MAX);
        FUZZ_CHECK(ScanPem(bytes, piece).Lines == whole.Lines, wrenfold::fuzz::Hex(rest));
        ders = whole.Blocks;
    } else {
        ders.emplace_back(rest);
    }
    for (const std::string& der : ders) {
        const std::span<const std::uint8_t> derBytes(reinterpret_cast<const std::uint8_t*>(der.data()), der.size());
        const std::string whole = ReadDer(derBytes, options, SIZE_MAX);
        FUZZ_CHECK(ReadDer(derBytes, options, piece) == whole, wrenfold::fuzz::Hex(der));
    }
    return 0;
}
