// wrenfold-mime: base64, quoted-printable and "Q" bodies, and encoded words
// in header fields, through the library's mail encodings.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/exception.h"
#include "block_streams.h"
#include "encoding/encoding_tables.h"
#include "mime/base64.h"
#include "mime/charset_text.h"
#include "mime/header_words.h"
#include "mime/q_encoding.h"
#include "mime/quoted_printable.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "plugin/library.h"
#include "printable.h"
#include "text/utf.h"

namespace {

using wrenfold::tools::Printable;
using wrenfold::tools::ShownName;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// The size of one read and the largest piece passed to the output stream, so it has to fit in 32
// signed bits.
constexpr std::size_t kBlock = 64 * 1024;

constexpr const char* kHelp =
    "usage: wrenfold-mime base64|qp|q [-d] [-c] [--binary] [FILE...]\n"
    "       wrenfold-mime header [-d] [-c] [--charset NAME] [--system] [TEXT...]\n"
    "       wrenfold-mime -h | --version\n"
    "\n"
    "base64, qp and q encode the FILEs, one after the other as one input, or\n"
    "standard input when there is none (or for a FILE named -), to standard\n"
    "output; with -d they decode each FILE in turn.\n"
    "\n"
    "  base64    lines of 76 characters, each ended by CRLF; -d takes line\n"
    "            breaks between characters and nothing else outside the\n"
    "            alphabet, and the padding only at the end\n"
    "  qp        quoted-printable: lines of at most 76 characters with soft\n"
    "            breaks, the input's own line breaks kept; -d joins soft\n"
    "            breaks, takes =XX in either case and takes away white space\n"
    "            at the ends of lines\n"
    "  q         the \"Q\" encoding of header words, without words around it\n"
    "  header    encodes each TEXT (UTF-8), or standard input when there is\n"
    "            none, as encoded words of at most 75 characters on folded\n"
    "            lines; -d decodes each field value TEXT to UTF-8 instead\n"
    "\n"
    "  -d             decode\n"
    "  -c             report each fault and go on after it: base64 skips the\n"
    "                 character, qp, q and header keep what they cannot\n"
    "                 decode as it stands; a last line counts them\n"
    "  --binary       qp: CR and LF are data, written =0D and =0A\n"
    "  --charset NAME header: the charset of the words (default utf-8)\n"
    "  --system       header: the words' charsets read and written by the\n"
    "                 system's codecs, not by the standard ones\n"
    "  -h, --help     print this text\n"
    "  --version      print the version\n"
    "\n"
    "A fault is reported on standard error, one line each:\n"
    "  wrenfold-mime: NAME: byte OFFSET: MESSAGE\n"
    "with NAME the file (- for standard input, \"argument N\" for the Nth\n"
    "TEXT) and OFFSET counted from 0 in it; what was decoded before it has\n"
    "been written.\n"
    "\n"
    "Exit status: 0 success; 1 a fault in the input, or input that could not\n"
    "be read or output that could not be written; 2 a usage error or an\n"
    "unknown charset.\n";

enum class TCommand { Base64, QP, Q, Header };

struct Options {
    TCommand Command = TCommand::Base64;
    bool Decode = false;
    bool KeepGoing = false;
    bool Binary = false;
    // Tells an explicit "--charset utf-8" from the default, so that -d can refuse the one and
    // accept the other.
    bool HaveCharset = false;
    bool System = false;
    std::string Charset = "utf-8";
    bool Help = false;
    bool Version = false;
    // File names for the body commands, the texts themselves for header.
    std::vector<std::string> Inputs;
};

// Prints the line as it stands, so callers escape file names and options first. The fflush reaches
// stdio's buffer; bytes still gathered in a TOutput need that object's own Flush beforehand.
void Complain(const std::string& line) {
    std::fflush(stdout);
    std::fprintf(stderr, "wrenfold-mime: %s\n", line.c_str());
    std::fflush(stderr);
}

int UsageError(const std::string& problem) {
    Complain(problem + " (see wrenfold-mime -h)");
    return kExitUsage;
}

// Returns 0 to go on, or the exit status after a usage error. Help and version also return 0 and
// leave their flag for Run to act on.
int ParseOptions(int argc, char** argv, Options& options) {
    if (argc >= 2) {
        const std::string first = argv[1];
        // Recognised as the first argument alone: "q -h" ends as an unknown option for q.
        if (first == "-h" || first == "--help" || first == "--version") {
            if (argc != 2) return UsageError(first + ": takes no other arguments");
            (first == "--version" ? options.Version : options.Help) = true;
            return 0;
        }
    }
    if (argc < 2) return UsageError("a command is needed: base64, qp, q or header");
    // The command comes first because it decides which options the loop below knows.
    const std::string command = argv[1];
    if (command == "base64") {
        options.Command = TCommand::Base64;
    } else if (command == "qp") {
        options.Command = TCommand::QP;
    } else if (command == "q") {
        options.Command = TCommand::Q;
    } else if (command == "header") {
        options.Command = TCommand::Header;
    } else {
        return UsageError(ShownName(command) + ": unknown command");
    }
    bool optionsEnded = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Inputs are told apart before options: "-" stands for standard input, an empty argument
        // is an input of its own, and after "--" nothing is an option. So "header -- -d" encodes
        // the text "-d".
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            options.Inputs.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-d") {
            options.Decode = true;
        } else if (arg == "-c") {
            options.KeepGoing = true;
        } else if (arg == "--binary" && options.Command == TCommand::QP) {
            options.Binary = true;
        } else if (arg == "--system" && options.Command == TCommand::Header) {
            options.System = true;
        } else if (arg == "--charset" && options.Command == TCommand::Header) {
            if (i + 1 >= argc) return UsageError("--charset: needs a charset name");
            // The next argument is taken whatever it looks like, even when it begins with '-'.
            options.Charset = argv[++i];
            options.HaveCharset = true;
        } else {
            return UsageError(Printable(arg) + ": unknown option for " + command);
        }
    }
    // Checked after the loop, so the order of -d and the option it conflicts with makes no
    // difference.
    if (options.Decode && options.HaveCharset) return UsageError("--charset: is for encoding; -d gives UTF-8");
    if (options.Decode && options.Binary) return UsageError("--binary: is for encoding");
    return 0;
}

// Standard output, gathered in blocks as wrenfold-conv gathers its own; a
// refusal is remembered, with whether the reader had gone.
class TOutput {
public:
    TOutput() : Stream_(stdout) {}

    bool Write(const std::uint8_t* data, std::size_t count) {
        while (count > 0) {
            // Longer data goes out in pieces: 150000 bytes are written as 65536, 65536 and 18928.
            // A piece that is not taken whole ends the write with false.
            const auto piece = static_cast<std::int32_t>(std::min<std::size_t>(count, kBlock));
            if (Stream_.Write(data, piece) != piece) return false;
            data += piece;
            count -= static_cast<std::size_t>(piece);
        }
        return true;
    }
    bool Write(const std::string& text) {
        return Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }
    // What is written so far to the system, before a message goes out.
    void Flush() { Stream_.Flush(); }
    // False, after the message unless the reader has gone, when anything
    // was refused.
    bool Finish() {
        if (Stream_.Flush()) return true;
        // A reader that has gone still makes the result false, and so the exit status 1; just the
        // message is left out.
        if (!Stream_.ReaderGone()) {
            Complain(std::string("standard output: cannot write: ") + std::strerror(Stream_.WriteError()));
        }
        return false;
    }

private:
    wrenfold::conv::TBlockOutputStream Stream_;
};

// One object per direction and encoding, over blocks.
class TCoder {
public:
    virtual ~TCoder() = default;
    // The room `out` needs for an Update of `count` bytes, with the room for Finish included, so
    // one buffer serves both.
    virtual std::size_t MaxOutput(std::size_t count) const = 0;
    virtual std::size_t Update(const std::uint8_t* in, std::size_t count, std::uint8_t* out) = 0;
    virtual std::size_t Finish(std::uint8_t* out) = 0;
    // Decoding stopped by a fault.
    virtual bool Stopped() const { return false; }
};

// Gives the library's coders, which share a shape but are used here without a common base, the
// virtual interface. T has to offer a static MaxOutput, kFinishRoom, Update over a span, and
// Finish.
template <typename T>
class TCoderOf : public TCoder {
public:
    template <typename... Args>
    explicit TCoderOf(Args&&... args) : Object_(std::forward<Args>(args)...) {}
    std::size_t MaxOutput(std::size_t count) const override { return T::MaxOutput(count) + T::kFinishRoom; }
    std::size_t Update(const std::uint8_t* in, std::size_t count, std::uint8_t* out) override {
        return Object_.Update({in, count}, out);
    }
    std::size_t Finish(std::uint8_t* out) override { return Object_.Finish(out); }
    bool Stopped() const override {
        // Whichever of the two names T has is asked, with Stopped preferred; a T with neither
        // counts as not stopped. The tests are made at compile time, so T need not have both.
        if constexpr (requires(const T& t) { t.Stopped(); }) return Object_.Stopped();
        if constexpr (requires(const T& t) { t.Failed(); }) return Object_.Failed();
        return false;
    }

private:
    T Object_;
};

// Runs one coder over the inputs in turn. When encoding, its state carries over from file to file
// and Finish comes once, after the last: files holding "a" and "b" give base64 "YWI=", not "YQ=="
// and "Yg==". When decoding, Finish follows each file read to its end.
class TBodyRun {
public:
    explicit TBodyRun(const Options& options) : Options_(options) {
        namespace mime = wrenfold::mime;
        // Told after the output of the block that holds them.
        auto onFault = [this](const mime::TMimeFault& fault) {
            // The handler captures `this`, so a TBodyRun must stay where it was built. A fault
            // sets Failed_ even with -c, so the run can go to its end and still exit with 1.
            Failed_ = true;
            ++Faults_;
            Messages_.push_back(Current_ + ": byte " + std::to_string(fault.Offset) + ": " + fault.Message);
            // The answer tells the decoder whether to go on after the fault.
            return Options_.KeepGoing;
        };
        switch (options.Command) {
        case TCommand::Base64:
            if (options.Decode)
                Coder_ = std::make_unique<TCoderOf<mime::TBase64Decoder>>(
                    options.KeepGoing ? mime::TBase64Mode::Lenient : mime::TBase64Mode::StrictLines, onFault);
            else
                Coder_ = std::make_unique<TCoderOf<mime::TBase64Encoder>>(mime::TBase64Lines::Mime76);
            break;
        case TCommand::QP:
            if (options.Decode)
                Coder_ = std::make_unique<TCoderOf<mime::TQPDecoder>>(onFault);
            else
                Coder_ = std::make_unique<TCoderOf<mime::TQPEncoder>>(options.Binary ? mime::TQPMode::Binary
                                                                                     : mime::TQPMode::Text);
            break;
        // This is q: Run sends header to RunHeader, so it does not come here.
        default:
            if (options.Decode)
                Coder_ = std::make_unique<TCoderOf<mime::TQDecoder>>(onFault);
            else
                Coder_ = std::make_unique<TCoderOf<TQEncoderBlocks>>();
            break;
        }
        In_.resize(kBlock);
        // Sized once the coder exists, for the largest block that Convert passes in. For encoding
        // q that is 3 * 65536 = 196608 bytes.
        Out_.resize(Coder_->MaxOutput(kBlock));
    }

    int Run() {
        std::vector<std::string> inputs = Options_.Inputs;
        if (inputs.empty()) inputs.emplace_back("-");
        for (const std::string& name : inputs) {
            if (!RunInput(name)) break;
        }
        // Reached after an early break as well, so what the encoder still holds from the input
        // already read goes out. The result can be ignored here because Output_.Finish reports a
        // refused write.
        if (!Options_.Decode) Output_.Write(Out_.data(), Coder_->Finish(Out_.data()));
        const bool written = Output_.Finish();
        // The count follows the last of the output and is printed even when it is 0.
        if (Options_.KeepGoing && Options_.Decode) {
            Complain(Options_.Command == TCommand::Base64
                         ? "skipped " + std::to_string(Faults_) + " characters"
                         : "kept " + std::to_string(Faults_) + " bad escapes as they stand");
        }
        return Failed_ || !written ? kExitFailed : kExitOk;
    }

private:
    // Encodes a block at a time what QEncode does for a whole buffer.
    class TQEncoderBlocks {
    public:
        // A byte becomes at most the three characters =XX.
        static std::size_t MaxOutput(std::size_t count) { return count * 3; }
        // Nothing is held back between blocks, so Finish has nothing to write; the constant is
        // there because TCoderOf asks for it.
        static constexpr std::size_t kFinishRoom = 0;
        std::size_t Update(std::span<const std::uint8_t> in, std::uint8_t* out) {
            const std::string text = wrenfold::mime::QEncode({reinterpret_cast<const char*>(in.data()), in.size()});
            std::memcpy(out, text.data(), text.size());
            return text.size();
        }
        std::size_t Finish(std::uint8_t*) { return 0; }
    };

    // False when the run must stop.
    bool RunInput(const std::string& name) {
        std::FILE* file = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
        // Set before the file is checked, since the messages below and the fault handler both
        // begin with it.
        Current_ = name == "-" ? std::string("-") : ShownName(name);
        if (file == nullptr) {
            Failed_ = true;
            Complain(Current_ + ": cannot open: " + std::strerror(errno));
            // With -c a file that cannot be opened is passed over and the next one tried; the exit
            // status is 1 all the same.
            return Options_.KeepGoing;
        }
        bool goOn = true;
        // Reading the file that standard output writes to would feed the output back in as input,
        // and the run might never reach its end.
        if (wrenfold::platform::ReadsBackOutput(file, stdout)) {
            Failed_ = true;
            Complain(Current_ + ": not read, since standard output writes into it");
            goOn = Options_.KeepGoing;
        } else {
            goOn = Convert(file);
        }
        // Standard input was not opened here, so it is left open.
        if (file != stdin) std::fclose(file);
        return goOn;
    }

    bool Convert(std::FILE* file) {
        for (;;) {
            // fread gives less than a full block only at the end or on an error, and ferror below
            // tells which. A file of exactly one block takes a second read, which returns 0.
            const std::size_t got = std::fread(In_.data(), 1, In_.size(), file);
            if (got > 0) {
                const std::size_t made = Coder_->Update(In_.data(), got, Out_.data());
                if (!Written(made)) return false;
            }
            if (got < In_.size()) break;
        }
        if (std::ferror(file)) {
            Failed_ = true;
            Complain(Current_ + ": cannot read: " + std::strerror(errno));
            return Options_.KeepGoing;
        }
        if (Options_.Decode) {
            // Goes through Written so that a fault found only at the end of the input is printed
            // too, and under this file's name.
            if (!Written(Coder_->Finish(Out_.data()))) return false;
        }
        return true;
    }

    // The block's output, then its faults' messages; false when the run
    // must stop.
    bool Written(std::size_t made) {
        const bool written = Output_.Write(Out_.data(), made);
        // Flushed just when there is something to say, so input without faults keeps the benefit
        // of whole blocks.
        if (!Messages_.empty()) Output_.Flush();
        for (const std::string& message : Messages_) Complain(message);
        Messages_.clear();
        // Asked after the output and messages have gone out, so what was decoded ahead of the
        // fault is not lost when the run stops.
        return written && !Coder_->Stopped();
    }

    const Options& Options_;
    std::unique_ptr<TCoder> Coder_;
    std::vector<std::uint8_t> In_;
    std::vector<std::uint8_t> Out_;
    TOutput Output_;
    std::string Current_;
    std::vector<std::string> Messages_;
    bool Failed_ = false;
    long long Faults_ = 0;
};

// Stops at the end and on an error alike; the caller has to ask ferror. Zero bytes are kept, since
// the length is passed along.
std::string ReadAll(std::FILE* file) {
    std::string text;
    char block[4096];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, got);
    return text;
}

int RunHeader(const Options& options) {
    namespace mime = wrenfold::mime;
    const wrenfold::TCharsetFamily family =
        options.System ? wrenfold::TCharsetFamily::System : wrenfold::TCharsetFamily::Standard;
    // Settled before standard input is read. Decoding skips the check, as it takes the charsets
    // from the encoded words rather than from the option.
    if (!options.Decode && !mime::CharsetFor(options.Charset, family)) {
        Complain("unknown charset '" + Printable(options.Charset) + "'");
        return kExitUsage;
    }
    std::vector<std::pair<std::string, std::string>> values;
    if (options.Inputs.empty()) {
        std::string text = ReadAll(stdin);
        if (std::ferror(stdin)) {
            Complain(std::string("-: cannot read: ") + std::strerror(errno));
            return kExitFailed;
        }
        // The line's end is not part of the value.
        if (!text.empty() && text.back() == '\n') text.pop_back();
        // With the step above this takes away one line end, LF or CRLF: "a\r\n" becomes "a", while
        // "a\n\n" keeps its first line feed. A lone CR at the end goes as well.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        values.emplace_back("-", std::move(text));
    } else {
        for (std::size_t i = 0; i < options.Inputs.size(); ++i) {
            // Numbered from 1 over the texts, not over the command line: in "header -d X", X is
            // argument 1.
            values.emplace_back("argument " + std::to_string(i + 1), options.Inputs[i]);
        }
    }
    TOutput output;
    bool failed = false;
    long long kept = 0;
    for (const auto& [name, value] : values) {
        if (options.Decode) {
            const mime::TDecodedHeader decoded = mime::DecodeHeader(value, family);
            output.Write(decoded.Text + "\n");
            // The decoded text is flushed first so that it appears ahead of the messages about it.
            output.Flush();
            for (const mime::TMimeFault& fault : decoded.Faults) {
                Complain(name + ": byte " + std::to_string(fault.Offset) + ": " + fault.Message);
            }
            kept += static_cast<long long>(decoded.Faults.size());
            if (!decoded.Faults.empty()) {
                failed = true;
                // The faults of this value have all been reported by now; the values after it are
                // not decoded.
                if (!options.KeepGoing) break;
            }
        } else {
            // Caught inside the loop so that, with -c, a text that cannot be encoded costs its own
            // line and not the ones after it. The exception comes before the Write, so no part of
            // that text is written.
            try {
                // The folding string is a line feed and a space, since a continued header line has
                // to begin with white space.
                output.Write(mime::EncodeHeader(value, options.Charset, "\n ", family) + "\n");
            } catch (const wrenfold::Exception& e) {
                failed = true;
                output.Flush();
                Complain(name + ": " + e.Message());
                if (!options.KeepGoing) break;
            }
        }
    }
    const bool written = output.Finish();
    if (options.KeepGoing && options.Decode) Complain("kept " + std::to_string(kept) + " encoded words as they stand");
    return failed || !written ? kExitFailed : kExitOk;
}

// On Windows the arguments that main gets are in the ANSI code page, which
// cannot hold every character of a header's text; the system's wide ones
// can, as UTF-8. Elsewhere they are the bytes as given.
std::vector<std::string> ArgumentsAsUtf8(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    std::vector<std::u16string> wide;
    // The wide arguments replace main's by position, so a different count makes them unusable and
    // main's own bytes are returned.
    if (!wrenfold::platform::IsWindows() || !wrenfold::platform::CommandLineArguments(wide) ||
        wide.size() != arguments.size()) {
        return arguments;
    }
    for (std::size_t i = 0; i < wide.size(); ++i) {
        std::string utf8;
        // An argument that is not well-formed UTF-16, such as one with an unpaired surrogate,
        // keeps the bytes main was given.
        if (wrenfold::text::Utf16ToUtf8(wide[i], utf8).Error == wrenfold::text::UtfError::None) arguments[i] = utf8;
    }
    return arguments;
}

int Run(int argc, char** argv) {
    Options options;
    std::vector<std::string> arguments = ArgumentsAsUtf8(argc, argv);
    std::vector<char*> pointers;
    // The pointers lead into `arguments`, which must not change while they are in use;
    // ParseOptions copies what it keeps. There is no null after the last one, so the count has to
    // bound the reading.
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    if (const int status = ParseOptions(argc, pointers.data(), options); status != 0) return status;
    if (options.Help || options.Version) {
        TOutput output;
        // The line feed belongs to the version alone: + binds tighter than ?:, and the help text
        // ends with its own.
        output.Write(options.Help ? std::string(kHelp) : std::string("wrenfold-mime ") + wrenfold::Version() + "\n");
        return output.Finish() ? kExitOk : kExitFailed;
    }
    if (options.Command == TCommand::Header) return RunHeader(options);
    TBodyRun run(options);
    return run.Run();
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before any input or output. In text mode Windows would turn the LF of each CRLF that
    // base64 writes into another CRLF, and change line ends in the input.
    wrenfold::platform::UseBinaryStandardStreams();
    int status = kExitOk;
    try {
        // Bodies need only the encoding tables; the rest of the library's
        // load (the charsets, the OID lists, a search of the library path
        // for kernel32.dll) is for header words, and costs a short run
        // more than its decoding.
        if (argc >= 2 && std::string_view(argv[1]) == "header") {
            wrenfold::Initialize();
        } else {
            wrenfold::InitEncodingTables();
        }
        // What Run builds is destroyed when it returns or throws, and so is gone before Finalize
        // below.
        status = Run(argc, argv);
    } catch (const std::bad_alloc&) {
        Complain("out of memory");
        status = kExitFailed;
    } catch (const std::exception& e) {
        Complain(e.what());
        status = kExitFailed;
    }
    std::fflush(stdout);
    // Nothing without an Initialize.
    wrenfold::Finalize();
    return status;
}
