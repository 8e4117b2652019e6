#include "mime_rows.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "mime/base64.h"
#include "cpu/forms.h"
#include "mime/kernels/dispatch.h"
#include "mime/quoted_printable.h"

namespace wrenfold::bench {

namespace {

constexpr std::size_t kSize = 1 << 20;

// An attachment: bytes of no pattern.
std::string Attachment(std::size_t size) {
    std::mt19937 random(2045);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() >> 24);
    return bytes;
}

// A letter in French and German, as a mail client writes it in UTF-8 lines.
std::string Letter(std::size_t size) {
    static const char* const kSentences[] = {
        "Chère Hélène, merci pour ta lettre du 3 février. ",
        "Le café près de la gare a fermé ; nous irons à l'hôtel. ",
        "Grüße aus München: die Straßenbahn fährt um 8 Uhr. ",
        "Wir müssen noch über die Kosten (ca. 250 €) sprechen. ",
        "À bientôt, et bonne année ! ",
        "= 40 % of the budget, as agreed.\r\n",
        "\r\n",
    };
    std::mt19937 random(822);
    std::string text;
    while (text.size() < size) text += kSentences[random() % (sizeof kSentences / sizeof kSentences[0])];
    text.resize(size);
    return text;
}

// A letter in English: plain words, a line break now and then, no escape.
std::string EnglishLetter(std::size_t size) {
    static const char* const kSentences[] = {
        "Dear Helen, thank you for your letter of the third of February. ",
        "The cafe near the station has closed, so we shall meet at the hotel. ",
        "Greetings from Munich: the tram leaves at eight in the morning. ",
        "We still have to talk about the costs (about 250 pounds). ",
        "See you soon, and a happy new year!\r\n",
        "\r\n",
    };
    std::mt19937 random(2045);
    std::string text;
    while (text.size() < size) text += kSentences[random() % (sizeof kSentences / sizeof kSentences[0])];
    text.resize(size);
    return text;
}

struct TMimeRow {
    const char* Name;
    std::string Input;
    std::string Expected;
    std::function<std::size_t(const std::string&, std::vector<std::uint8_t>&)> Run;
};

void WriteInput(const std::string& name, const std::string& input) {
    const char* folder = std::getenv("WRENFOLD_BENCH_INPUTS");
    if (folder == nullptr || *folder == '\0') return;
    std::string file = std::string(folder) + "/" + name + ".in";
    for (char& c : file) {
        if (c == '/' && &c > file.data() + std::string(folder).size()) c = '.';
    }
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(input.data(), 1, input.size(), f);
        std::fclose(f);
    }
}

// The form that a row runs, by the dispatch's choice.
std::string KernelLabel(const std::string& row) {
    const mime::kernels::TKernels& k = mime::kernels::ActiveKernels();
    const std::string kernel = row.starts_with("base64_decode")   ? "DecodeBase64"
                               : row.starts_with("base64_encode") ? "EncodeBase64"
                               : row.starts_with("qp_encode")     ? "EncodeQuotedPrintableRun"
                                                                  : "DecodeQuotedPrintableRun";
    cpu::TInstructionSet set = cpu::TInstructionSet::Scalar;
    mime::kernels::ForEachKernel([&](const char* name, auto field, const auto& forms) {
        if (kernel != name) return;
        for (const auto& form : forms) {
            if (form.Function == k.*field) set = form.Set;
        }
    });
    return std::string(cpu::InstructionSetName(set));
}

std::vector<TMimeRow>& MimeRows() {
    static std::vector<TMimeRow> rows;
    return rows;
}

}  // namespace

void RegisterMimeRows() {
    const std::string attachment = Attachment(kSize);
    const std::string letter = Letter(kSize);
    // Whole lines, up to 1 MiB.
    auto lines = [](const std::string& text) { return text.substr(0, text.rfind("\r\n", kSize - 2) + 2); };
    const std::string encoded = lines(mime::Base64Encode(attachment));
    const std::string quoted = lines(mime::QPEncode(letter));
    const std::string english = lines(mime::QPEncode(EnglishLetter(kSize)));

    std::vector<TMimeRow>& rows = MimeRows();
    rows.push_back(
        {"base64_decode/mail", encoded.substr(0, kSize), "", [](const std::string& in, std::vector<std::uint8_t>& out) {
             mime::TBase64Decoder decoder(mime::TBase64Mode::StrictLines);
             const auto* data = reinterpret_cast<const std::uint8_t*>(in.data());
             const std::size_t n = decoder.Update({data, in.size()}, out.data());
             return n + decoder.Finish(out.data() + n);
         }});
    rows.push_back({"base64_encode/mail", attachment, "", [](const std::string& in, std::vector<std::uint8_t>& out) {
                        mime::TBase64Encoder encoder(mime::TBase64Lines::Mime76);
                        const auto* data = reinterpret_cast<const std::uint8_t*>(in.data());
                        const std::size_t n = encoder.Update({data, in.size()}, out.data());
                        return n + encoder.Finish(out.data() + n);
                    }});
    rows.push_back(
        {"qp_decode/mail", quoted.substr(0, kSize), "", [](const std::string& in, std::vector<std::uint8_t>& out) {
             mime::TQPDecoder decoder;
             const auto* data = reinterpret_cast<const std::uint8_t*>(in.data());
             const std::size_t n = decoder.Update({data, in.size()}, out.data());
             return n + decoder.Finish(out.data() + n);
         }});
    rows.push_back(
        {"qp_decode/english", english.substr(0, kSize), "", [](const std::string& in, std::vector<std::uint8_t>& out) {
             mime::TQPDecoder decoder;
             const auto* data = reinterpret_cast<const std::uint8_t*>(in.data());
             const std::size_t n = decoder.Update({data, in.size()}, out.data());
             return n + decoder.Finish(out.data() + n);
         }});
    // The same without line breaks, and the letter with LF line ends.
    const std::string run = mime::Base64Encode(attachment, mime::TBase64Lines::None);
    std::string quotedLf;
    for (const char c : quoted) {
        if (c != '\r') quotedLf += c;
    }
    rows.push_back({"base64_decode/run", run.substr(0, kSize / 4 * 4), "",
                    [](const std::string& in, std::vector<std::uint8_t>& out) {
                        mime::TBase64Decoder decoder(mime::TBase64Mode::Strict);
                        const auto* data = reinterpret_cast<const std::uint8_t*>(in.data());
                        const std::size_t n = decoder.Update({data, in.size()}, out.data());
                        return n + decoder.Finish(out.data() + n);
                    }});
    rows.push_back({"base64_encode/run", attachment, "", [](const std::string& in, std::vector<std::uint8_t>& out) {
                        mime::TBase64Encoder encoder(mime::TBase64Lines::None);
                        const auto* data = reinterpret_cast<const std::uint8_t*>(in.data());
                        const std::size_t n = encoder.Update({data, in.size()}, out.data());
                        return n + encoder.Finish(out.data() + n);
                    }});
    rows.push_back({"qp_decode/mail-lf", quotedLf.substr(0, quotedLf.rfind('\n', kSize - 1) + 1), "",
                    [](const std::string& in, std::vector<std::uint8_t>& out) {
                        mime::TQPDecoder decoder;
                        const auto* data = reinterpret_cast<const std::uint8_t*>(in.data());
                        const std::size_t n = decoder.Update({data, in.size()}, out.data());
                        return n + decoder.Finish(out.data() + n);
                    }});
    // What each row must give, from the other direction of the same code
    // and from the inputs' own making.
    rows[0].Expected = mime::Base64Decode(rows[0].Input, mime::TBase64Mode::StrictLines).Data;
    rows[1].Expected = mime::Base64Encode(rows[1].Input);
    rows[2].Expected = mime::QPDecode(rows[2].Input).Data;
    rows[3].Expected = mime::QPDecode(rows[3].Input).Data;
    rows[4].Expected = mime::Base64Decode(rows[4].Input).Data;
    rows[5].Expected = run;
    rows[6].Expected = mime::QPDecode(rows[6].Input).Data;
    std::string letterLf;
    for (const char c : letter) {
        if (c != '\r') letterLf += c;
    }
    const bool inputsAgree =
        rows[0].Expected == attachment.substr(0, rows[0].Expected.size()) &&
        mime::Base64Decode(rows[1].Expected, mime::TBase64Mode::StrictLines).Data == rows[1].Input &&
        letter.compare(0, rows[2].Expected.size() - 3, rows[2].Expected, 0, rows[2].Expected.size() - 3) == 0 &&
        EnglishLetter(kSize).compare(0, rows[3].Expected.size(), rows[3].Expected) == 0 &&
        rows[4].Expected == attachment.substr(0, rows[4].Expected.size()) &&
        mime::Base64Decode(rows[5].Expected).Data == rows[5].Input &&
        letterLf.compare(0, rows[6].Expected.size() - 3, rows[6].Expected, 0, rows[6].Expected.size() - 3) == 0;

    // Encoding: the letters as a mail client hands them over, and the
    // European one with LF line ends.
    auto encodeRow = [](const char* name, std::string input) {
        TMimeRow row{name, std::move(input), "", [](const std::string& in, std::vector<std::uint8_t>& out) {
                         mime::TQPEncoder encoder;
                         const auto* data = reinterpret_cast<const std::uint8_t*>(in.data());
                         const std::size_t n = encoder.Update({data, in.size()}, out.data());
                         return n + encoder.Finish(out.data() + n);
                     }};
        row.Expected = mime::QPEncode(row.Input);
        return row;
    };
    rows.push_back(encodeRow("qp_encode/mail", letter));
    rows.push_back(encodeRow("qp_encode/english", EnglishLetter(kSize)));
    rows.push_back(encodeRow("qp_encode/mail-lf", letterLf));
    const bool encodedAgree = std::all_of(
        rows.end() - 3, rows.end(), [](const TMimeRow& row) { return mime::QPDecode(row.Expected).Data == row.Input; });

    for (TMimeRow& row : rows) {
        WriteInput(row.Name, row.Input);
        const std::string title = std::string("mime/") + row.Name;
        const bool agree = inputsAgree && encodedAgree;
        benchmark::RegisterBenchmark(title.c_str(), [&row, agree](benchmark::State& state) {
            // Room for the quoted-printable encoder's worst case.
            std::vector<std::uint8_t> out(row.Input.size() * 4 + 64);
            const std::size_t made = row.Run(row.Input, out);
            if (!agree || std::string(reinterpret_cast<const char*>(out.data()), made) != row.Expected) {
                state.SkipWithError("the output is not the input's");
                return;
            }
            for (auto _ : state) benchmark::DoNotOptimize(row.Run(row.Input, out));
            state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * row.Input.size()));
            state.SetLabel(KernelLabel(row.Name));
        })->Unit(benchmark::kMillisecond);
    }
}

}  // namespace wrenfold::bench
