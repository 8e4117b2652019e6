#include "message_rows.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "mime/base64.h"
#include "mime/message/reader.h"
#include "mime/quoted_printable.h"

namespace wrenfold::bench {

namespace {

constexpr std::size_t kSize = 4 << 20;

struct TMailbox {
    std::string Bytes;
    std::int64_t Messages = 0;
    std::int64_t Leaves = 0;
    std::int64_t Decoded = 0;  // the leaves' bytes, as they were encoded
};

// Letters with an HTML alternative now and then and attachments in base64,
// as mail clients write them; no line of a body begins with "From ".
TMailbox MakeMailbox() {
    std::mt19937 random(2025);
    TMailbox box;
    const std::string text =
        "Dear reader, the meeting about the budget moves to Thursday. Gr\xC3\xBC\xC3\x9F"
        "e aus M\xC3\xBCnchen, \xE2\x82\xAC 250.\n";
    while (box.Bytes.size() < kSize) {
        std::string letter;
        for (unsigned i = random() % 30 + 3; i > 0; --i) letter += text;
        const std::string quoted = mime::QPEncode(letter);
        std::string message =
            "From sender@example.org Mon Jan  1 12:00:00 2024\nFrom: a@example.org\nSubject: x\n"
            "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n--b\n"
            "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n" +
            quoted + "\n";
        box.Decoded += static_cast<std::int64_t>(letter.size());
        ++box.Leaves;
        for (unsigned i = random() % 3; i > 0; --i) {
            std::string data(random() % 120000 + 100, '\0');
            for (char& c : data) c = static_cast<char>(random() >> 24);
            message +=
                "--b\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n"
                "Content-Disposition: attachment; filename=data.bin\n\n" +
                mime::Base64Encode(data, mime::TBase64Layout{76, mime::TLineEnd::Lf});
            box.Decoded += static_cast<std::int64_t>(data.size());
            ++box.Leaves;
        }
        box.Bytes += message + "--b--\n\n";
        ++box.Messages;
    }
    return box;
}

// Counts what the reader finds.
class TCounter : public mime::TMessageEvents {
public:
    void MessageBegin(std::int64_t, std::int64_t, std::string_view) override { ++Messages; }
    mime::TBodyWanted HeaderEnd(const mime::TEntity& entity) override {
        return entity.Kind == mime::TEntityKind::Leaf ? mime::TBodyWanted::Bytes : mime::TBodyWanted::None;
    }
    void EntityEnd(const mime::TEntity& entity) override {
        if (entity.Kind != mime::TEntityKind::Leaf) return;
        ++Leaves;
        Decoded += entity.DecodedSize;
    }
    void Fault(const mime::TMessageFault&) override { ++Faults; }

    std::int64_t Messages = 0;
    std::int64_t Leaves = 0;
    std::int64_t Decoded = 0;
    std::int64_t Faults = 0;
};

TCounter Read(const std::string& bytes) {
    TCounter counter;
    mime::TReaderOptions options;
    options.Mbox = true;
    mime::TMessageReader reader(counter, options);
    // In blocks, as the tool reads its input.
    for (std::size_t i = 0; i < bytes.size(); i += 64 * 1024) {
        reader.Feed(std::string_view(bytes).substr(i, 64 * 1024));
    }
    reader.Finish();
    return counter;
}

void WriteInput(const std::string& bytes) {
    const char* folder = std::getenv("WRENFOLD_BENCH_INPUTS");
    if (folder == nullptr || *folder == '\0') return;
    if (std::FILE* f = std::fopen((std::string(folder) + "/message_parts.mbox.in").c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

}  // namespace

void RegisterMessageRows() {
    static const TMailbox box = MakeMailbox();
    WriteInput(box.Bytes);
    benchmark::RegisterBenchmark("mime/message_parts/mbox", [](benchmark::State& state) {
        const TCounter first = Read(box.Bytes);
        if (first.Messages != box.Messages || first.Leaves != box.Leaves || first.Decoded != box.Decoded ||
            first.Faults != 0) {
            state.SkipWithError("the reader does not find what the mailbox was made of");
            return;
        }
        for (auto _ : state) benchmark::DoNotOptimize(Read(box.Bytes).Decoded);
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * box.Bytes.size()));
    })->Unit(benchmark::kMillisecond);
}

}  // namespace wrenfold::bench
