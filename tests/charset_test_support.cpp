#include "charset_test_support.h"

#include <cstdio>

#include "base/exception.h"

namespace wrenfold::testing_support {

std::string HexUnits(const std::u16string& units) {
    std::string out;
    char piece[8];
    for (const char16_t unit : units) {
        std::snprintf(piece, sizeof piece, "U+%04X", static_cast<unsigned>(unit));
        if (!out.empty()) out += ' ';
        out += piece;
    }
    return out;
}

TMemoryStream* NewStreamOf(const std::string& bytes) {
    auto* stream = new TMemoryStream();
    stream->Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    stream->SetPosition(0);
    return stream;
}

std::string ContentsOf(const TMemoryStream& stream) { return std::string(stream.Data().begin(), stream.Data().end()); }

std::string Transcript(TCharReader& reader, const std::string& bytes) {
    TMemoryStream* stream = NewStreamOf(bytes);
    reader.AttachStream(stream, true);
    std::string out;
    char piece[16];
    while (!reader.AtEnd()) {
        if (!out.empty()) out += ' ';
        const std::int32_t before = stream->Position();
        try {
            const char16_t unit = reader.ReadChar();
            std::snprintf(piece, sizeof piece, "U+%04X", static_cast<unsigned>(unit));
            out += piece;
        } catch (const Exception& e) {
            const std::int32_t after = stream->Position();
            out += dynamic_cast<const EIllegalChar*>(&e) != nullptr ? "!" : "!!";
            out += std::to_string(before) + "-" + std::to_string(after) + ":" + e.Message();
            if (after == before) {
                out += " (no progress)";
                break;
            }
        }
    }
    return out;
}

std::string WriteAll(TCharWriter& writer, const std::u16string& units) {
    auto* stream = new TMemoryStream();
    writer.AttachStream(stream, true);
    for (const char16_t unit : units) writer.WriteChar(unit);
    writer.Flush();
    return ContentsOf(*stream);
}

}  // namespace wrenfold::testing_support
