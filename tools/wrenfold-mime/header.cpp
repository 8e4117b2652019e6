#include "header.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/exception.h"
#include "charset/standard.h"
#include "exit_status.h"
#include "messages.h"
#include "mime/charset_text.h"
#include "mime/header_words.h"
#include "output.h"
#include "printable.h"

namespace wrenfold::mime_tool {

namespace {

using tools::Complain;
using tools::Printable;

struct TValue {
    std::string Name;  // as the messages name it
    std::string Text;
};

struct TTally {
    bool Failed = false;
    long long Kept = 0;
};

std::string ReadAll(std::FILE* file) {
    std::string text;
    char block[4096];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, got);
    return text;
}

// The TEXTs, or standard input as one value; false, after the message,
// when standard input could not be read.
bool ReadValues(const TOptions& options, std::vector<TValue>& values) {
    if (!options.Inputs.empty()) {
        for (std::size_t i = 0; i < options.Inputs.size(); ++i) {
            values.push_back({"argument " + std::to_string(i + 1), options.Inputs[i]});
        }
        return true;
    }
    std::string text = ReadAll(stdin);
    if (std::ferror(stdin)) {
        Complain(std::string("-: cannot read: ") + std::strerror(errno));
        return false;
    }
    // The line's end is not part of the value.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    values.push_back({"-", std::move(text)});
    return true;
}

// Each false when the run is to stop.
bool Decode(const TValue& value, TCharsetFamily family, TOutput& output, TTally& tally) {
    const mime::TDecodedHeader decoded = mime::DecodeHeader(value.Text, family);
    output.Write(decoded.Text + "\n");
    output.Flush();
    for (const mime::TMimeFault& fault : decoded.Faults) {
        Complain(value.Name + ": byte " + std::to_string(fault.Offset) + ": " + fault.Message);
    }
    tally.Kept += static_cast<long long>(decoded.Faults.size());
    if (decoded.Faults.empty()) return true;
    tally.Failed = true;
    return false;
}

bool Encode(const TValue& value, const TOptions& options, TCharsetFamily family, TOutput& output, TTally& tally) {
    try {
        output.Write(mime::EncodeHeader(value.Text, options.Charset, "\n ", family) + "\n");
        return true;
    } catch (const Exception& e) {
        tally.Failed = true;
        output.Flush();
        Complain(value.Name + ": " + e.Message());
        return false;
    }
}

}  // namespace

int RunHeader(const TOptions& options) {
    const TCharsetFamily family = options.System ? TCharsetFamily::System : TCharsetFamily::Standard;
    if (!options.Decode && !mime::CharsetFor(options.Charset, family)) {
        Complain("unknown charset '" + Printable(options.Charset) + "'");
        return tools::kExitUsage;
    }
    std::vector<TValue> values;
    if (!ReadValues(options, values)) return tools::kExitFailed;
    TOutput output;
    TTally tally;
    for (const TValue& value : values) {
        const bool done =
            options.Decode ? Decode(value, family, output, tally) : Encode(value, options, family, output, tally);
        if (!done && !options.KeepGoing) break;
    }
    const bool written = output.Finish();
    if (options.KeepGoing && options.Decode) {
        Complain("kept " + std::to_string(tally.Kept) + " encoded words as they stand");
    }
    return tally.Failed || !written ? tools::kExitFailed : tools::kExitOk;
}

}  // namespace wrenfold::mime_tool
