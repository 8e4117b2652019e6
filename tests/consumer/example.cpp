// Converts a text from ISO-8859-2 to UTF-8 through a reader and a writer got
// by charset name, and in bulk, and looks up an OID name and an OID.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wrenfold/base/stream.h>
#include <wrenfold/charset/bulk.h>
#include <wrenfold/charset/registry.h>
#include <wrenfold/oid/oid_names.h>
#include <wrenfold/plugin/library.h>

namespace {

// `text`, bytes in charset `from`, as bytes in charset `to`. Raises
// wrenfold::EIllegalChar (a wrenfold::Exception) where `from` cannot decode.
// Not for UTF-7, whose reader gives 0 for a read that makes no code unit.
std::string Convert(const std::string& text, const char* from, const char* to) {
    std::unique_ptr<wrenfold::TCharReader> reader = wrenfold::NewCharReader(from);
    std::unique_ptr<wrenfold::TCharWriter> writer = wrenfold::NewCharWriter(to);
    if (!reader || !writer) throw wrenfold::Exception("unknown charset");

    wrenfold::TMemoryStream input;
    input.Write(text.data(), static_cast<std::int32_t>(text.size()));
    input.SetPosition(0);
    wrenfold::TMemoryStream output;
    // false: the streams stay ours, the codecs do not destroy them.
    reader->AttachStream(&input, false);
    writer->AttachStream(&output, false);
    while (!reader->AtEnd()) writer->WriteChar(reader->ReadChar());
    writer->Flush();

    const std::vector<std::uint8_t>& bytes = output.Data();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

int main() {
    // Needed with the static library; the shared one has made this call when
    // it was loaded, and a second one only nests.
    wrenfold::Initialize();
    try {
        std::printf("Wrenfold %s\n", wrenfold::Version());
        // "Žluťoučký kůň" in ISO-8859-2.
        std::printf("%s\n", Convert("\xAElu\xBBou\xE8k\xFD k\xF9\xF2", "ISO-8859-2", "utf-8").c_str());
        // In one call over a whole buffer: a failure comes back with its
        // byte offset and the reader's message instead of being raised.
        const wrenfold::TBulkResult bulk = wrenfold::ConvertBuffer("utf-8", "ISO-8859-2", "caf\xFF");
        for (const wrenfold::TConversionFailure& failure : bulk.Failures) {
            std::printf("%s, then byte %lld: %s\n", bulk.Output.c_str(), static_cast<long long>(failure.Offset),
                        failure.Message.c_str());
        }
        // A name the registry does not hold (or a call before Initialize)
        // raises, saying what to do, rather than converting nothing.
        try {
            wrenfold::ConvertBuffer("utf-8", "latin-1", "caf\xC3\xA9");
        } catch (const wrenfold::Exception& e) {
            std::printf("%s\n", e.what());
        }
        const std::optional<std::string> name = wrenfold::NameForOid("1.2.840.113549.1.1.1");
        const std::optional<std::string> oid = wrenfold::OidForName("sha1");
        std::printf("%s %s\n", name.value_or("?").c_str(), oid.value_or("?").c_str());
        // 0xFF starts no UTF-8 sequence.
        Convert("caf\xFF", "utf-8", "utf-8");
    } catch (const wrenfold::Exception& e) {
        std::printf("not converted: %s\n", e.what());
    }
    wrenfold::Finalize();
    return 0;
}
