#include "mime/message/parameters.h"

#include <algorithm>
#include <cstdlib>

#include "mime/message/charsets.h"
#include "mime/message/text_decoder.h"
#include "text/ascii.h"

namespace wrenfold::mime {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsTokenByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return false;
    return std::string_view("()<>@,;:\\\"/[]?=").find(c) == std::string_view::npos;
}

// A parameter as written: its name and value before RFC 2231 joins them.
struct TRawParameter {
    std::string Name;  // lower case, without its section and "*"
    int Section = -1;  // -1: none
    bool Extended = false;
    std::string Value;
    std::size_t At = 0;
    std::size_t ValueAt = 0;  // where its value begins
};

class TLexer {
public:
    TLexer(std::string_view text, std::vector<TFieldFault>& faults) : Text_(text), Faults_(faults) {}

    bool AtEnd() const { return I_ >= Text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : Text_[I_]; }
    std::size_t Offset() const { return I_; }
    void Skip() { ++I_; }

    // White space and comments (which nest, with quoted pairs).
    void SkipCfws();
    std::string Token();
    std::string Quoted();
    // A parameter's value as mail has it: a quoted string, or the bytes up
    // to the next ";" or white space.
    std::string Value(bool& quoted);
    void SkipPast(char c);

private:
    std::string_view Text_;
    std::vector<TFieldFault>& Faults_;
    std::size_t I_ = 0;
};

void TLexer::SkipCfws() {
    for (;;) {
        while (!AtEnd() && IsSpace(Peek())) ++I_;
        if (Peek() != '(') return;
        const std::size_t at = I_;
        int depth = 0;
        for (; !AtEnd(); ++I_) {
            const char c = Text_[I_];
            if (c == '\\') {
                ++I_;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                ++I_;
                break;
            }
        }
        if (depth > 0) Faults_.push_back({at, "a comment that is not closed"});
        if (I_ > Text_.size()) I_ = Text_.size();
    }
}

std::string TLexer::Token() {
    const std::size_t at = I_;
    while (!AtEnd() && IsTokenByte(Peek())) ++I_;
    return std::string(Text_.substr(at, I_ - at));
}

std::string TLexer::Quoted() {
    const std::size_t at = I_++;
    std::string out;
    while (!AtEnd() && Peek() != '"') {
        if (Peek() == '\\' && I_ + 1 < Text_.size()) ++I_;
        out += Text_[I_++];
    }
    if (AtEnd()) {
        Faults_.push_back({at, "a quoted string that is not closed"});
    } else {
        ++I_;
    }
    return out;
}

std::string TLexer::Value(bool& quoted) {
    quoted = Peek() == '"';
    if (quoted) return Quoted();
    const std::size_t at = I_;
    while (!AtEnd() && Peek() != ';' && !IsSpace(Peek())) ++I_;
    return std::string(Text_.substr(at, I_ - at));
}

void TLexer::SkipPast(char c) {
    while (!AtEnd() && Peek() != c) {
        if (Peek() == '"') {
            Quoted();
        } else {
            ++I_;
        }
    }
}

// "name", "name*", "name*2" or "name*2*".
TRawParameter Named(std::string name, std::string value, std::size_t at, std::size_t valueAt) {
    TRawParameter raw;
    raw.At = at;
    raw.ValueAt = valueAt;
    raw.Value = std::move(value);
    if (!name.empty() && name.back() == '*') {
        raw.Extended = true;
        name.pop_back();
    }
    const std::size_t star = name.rfind('*');
    if (star != std::string::npos && star + 1 < name.size() && star + 4 >= name.size() &&
        std::all_of(name.begin() + static_cast<std::ptrdiff_t>(star) + 1, name.end(), text::IsAsciiDigit)) {
        raw.Section = std::atoi(name.c_str() + star + 1);
        name.resize(star);
    }
    raw.Name = text::AsciiLowered(name);
    return raw;
}

std::vector<TRawParameter> RawParameters(TLexer& lexer, std::vector<TFieldFault>& faults) {
    std::vector<TRawParameter> raw;
    for (;;) {
        lexer.SkipCfws();
        if (lexer.AtEnd()) return raw;
        if (lexer.Peek() != ';') {
            faults.push_back({lexer.Offset(), "text that is no parameter, passed over"});
            lexer.SkipPast(';');
            continue;
        }
        lexer.Skip();
        lexer.SkipCfws();
        const std::size_t at = lexer.Offset();
        std::string name = lexer.Token();
        // "name*" is a token's "*" too, as RFC 2231 writes it.
        lexer.SkipCfws();
        if (name.empty() || lexer.Peek() != '=') {
            if (!lexer.AtEnd() || !name.empty()) faults.push_back({at, "a parameter without a value, passed over"});
            lexer.SkipPast(';');
            continue;
        }
        lexer.Skip();
        lexer.SkipCfws();
        bool quoted = lexer.Peek() == '"';
        const std::size_t valueAt = lexer.Offset() + (quoted ? 1 : 0);
        std::string value = lexer.Value(quoted);
        raw.push_back(Named(std::move(name), std::move(value), at, valueAt));
    }
}

int HexValue(char c) {
    if (text::IsAsciiDigit(c)) return c - '0';
    const char lower = text::AsciiLower(c);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

std::string PercentDecoded(std::string_view value, std::size_t at, std::vector<TFieldFault>& faults) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const int high = value[i] == '%' && i + 2 < value.size() ? HexValue(value[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(value[i + 2]) : -1;
        if (value[i] == '%' && low < 0) faults.push_back({at + i, "\"%\" without two hexadecimal digits, kept"});
        if (low < 0) {
            out += value[i];
            continue;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// The text of RFC 2231 sections: "charset'language'" before the first
// one's value, and every extended section's "%XX" escapes, in that charset.
TParameter JoinSections(std::vector<const TRawParameter*> sections, const TFallback& fallback,
                        std::vector<TFieldFault>& faults) {
    std::stable_sort(sections.begin(), sections.end(), [](const TRawParameter* a, const TRawParameter* b) {
        return std::max(a->Section, 0) < std::max(b->Section, 0);
    });
    TParameter parameter;
    parameter.Name = sections.front()->Name;
    std::string bytes;
    int expected = 0;
    for (const TRawParameter* section : sections) {
        const int number = std::max(section->Section, 0);
        if (number < expected) {
            faults.push_back({section->At, "a second section " + std::to_string(number) + " of '" + parameter.Name +
                                               "', passed over"});
            continue;
        }
        if (number > expected) faults.push_back({section->At, "a section of '" + parameter.Name + "' is missing"});
        expected = number + 1;
        std::string_view value = section->Value;
        std::size_t valueAt = section->ValueAt;
        const bool first = section == sections.front();
        if (first && section->Extended) {
            const std::size_t quote = value.find('\'');
            const std::size_t second = quote == std::string_view::npos ? quote : value.find('\'', quote + 1);
            if (second == std::string_view::npos) {
                faults.push_back({section->At, "an extended value without \"charset'language'\" before it"});
            } else {
                parameter.Charset = text::AsciiLowered(value.substr(0, quote));
                parameter.Language = std::string(value.substr(quote + 1, second - quote - 1));
                value.remove_prefix(second + 1);
                valueAt += second + 1;
            }
        }
        bytes += section->Extended ? PercentDecoded(value, valueAt, faults) : std::string(value);
    }
    const TCharsetChoice choice = ChooseCharset(parameter.Charset);
    const std::size_t at = sections.front()->At;
    if (choice.Kind == TCharsetChoice::TKind::Unknown) {
        faults.push_back({at, "unknown charset '" + parameter.Charset + "': read as raw bytes"});
    }
    parameter.Value = DecodeText({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, choice,
                                 fallback.Key, fallback.Name, [&](std::int64_t, std::string message) {
                                     faults.push_back({at, std::move(message)});
                                 });
    return parameter;
}

// RFC 2231's sections win over a plain value of the same name, which
// writers add for readers that know no RFC 2231.
TParameter JoinParameter(const std::vector<TRawParameter>& raw, const std::string& name, const TFallback& fallback,
                         std::vector<TFieldFault>& faults) {
    std::vector<const TRawParameter*> sections;
    const TRawParameter* plain = nullptr;
    for (const TRawParameter& parameter : raw) {
        if (parameter.Name != name) continue;
        if (parameter.Section >= 0 || parameter.Extended) {
            sections.push_back(&parameter);
        } else if (plain == nullptr) {
            plain = &parameter;
        } else if (sections.empty()) {
            faults.push_back({parameter.At, "a second '" + name + "' parameter, passed over"});
        }
    }
    if (!sections.empty()) return JoinSections(std::move(sections), fallback, faults);
    std::vector<TFieldFault> inner;
    TParameter parameter;
    parameter.Name = name;
    parameter.Value = DecodeFieldValue(plain->Value, fallback, inner);
    for (TFieldFault& fault : inner) faults.push_back({plain->At, std::move(fault.Message)});
    return parameter;
}

}  // namespace

TContentValue ParseContentValue(std::string_view value, bool isType, const TFallback& fallback,
                                std::vector<TFieldFault>& faults) {
    TLexer lexer(value, faults);
    TContentValue content;
    lexer.SkipCfws();
    const std::size_t at = lexer.Offset();
    std::string first = lexer.Token();
    if (isType) {
        lexer.SkipCfws();
        std::string second;
        if (lexer.Peek() == '/') {
            lexer.Skip();
            lexer.SkipCfws();
            second = lexer.Token();
        }
        if (first.empty() || second.empty()) {
            faults.push_back({at, "no type/subtype"});
        } else {
            content.Value = text::AsciiLowered(first + "/" + second);
        }
    } else {
        content.Value = text::AsciiLowered(first);
    }
    const std::vector<TRawParameter> raw = RawParameters(lexer, faults);
    for (const TRawParameter& parameter : raw) {
        if (FindParameter(content.Parameters, parameter.Name) != nullptr) continue;
        content.Parameters.push_back(JoinParameter(raw, parameter.Name, fallback, faults));
        if (parameter.Name == "boundary") {
            content.Boundary =
                parameter.Section < 0 && !parameter.Extended ? parameter.Value : content.Parameters.back().Value;
        }
    }
    return content;
}

const TParameter* FindParameter(const std::vector<TParameter>& parameters, std::string_view name) {
    for (const TParameter& parameter : parameters) {
        if (parameter.Name == name) return &parameter;
    }
    return nullptr;
}

}  // namespace wrenfold::mime
