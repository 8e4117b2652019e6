// The regedit export reader behind the native registry stand-in.
#include "platform/regfile.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

#include "platform/platform.h"
#include "text/ascii.h"
#include "text/cp1252.h"
#include "text/utf.h"

namespace wrenfold::platform::regfile {

// Turns the bytes of a registry export into an Image, a map from full key path to that key's
// values. Parser splits the bytes into lines of code points, then walks them once, applying each
// key or value line to the Image in file order, so later lines override or delete what earlier
// ones set. Text is stored as ANSI bytes whatever the file's encoding, ready for the query calls.
// The first malformed line throws ParseError with file and line, so a caller gets a whole Image or
// none. Image's own calls expand the root name first, so lookups and edits meet at the same map
// entry.
ParseError::ParseError(const std::string& file, int line, const std::string& what)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + what), Line_(line) {}

namespace {

struct Root {
    std::string_view Name;
    std::string_view Abbreviation;
};

// The last root has no short form. FullPath skips the empty string, or a path starting with a
// backslash, whose root part is empty, would match it.
constexpr Root kRoots[] = {
    {"HKEY_CLASSES_ROOT", "HKCR"}, {"HKEY_CURRENT_USER", "HKCU"}, {"HKEY_LOCAL_MACHINE", "HKLM"},
    {"HKEY_USERS", "HKU"},         {"HKEY_CURRENT_CONFIG", ""},
};

// The path with its root spelled out in full, so that one key has one
// spelling in the map; nothing for an unknown root.
std::optional<std::string> FullPath(std::string_view path) {
    // Without a backslash the whole path is the root. "hklm\Software" becomes
    // "HKEY_LOCAL_MACHINE\Software"; only the root is respelled, the rest keeps its case.
    const auto cut = path.find('\\');
    const auto root = path.substr(0, cut);
    for (const Root& known : kRoots) {
        if (text::EqualAsciiNoCase(root, known.Name) ||
            (!known.Abbreviation.empty() && text::EqualAsciiNoCase(root, known.Abbreviation))) {
            std::string full(known.Name);
            if (cut != std::string_view::npos) full.append(path.substr(cut));
            return full;
        }
    }
    return std::nullopt;
}

// For calls that add or delete keys, where an unknown root is the caller's mistake; lookups use
// FullPath and report nothing found.
std::string FullPathOrThrow(const std::string& path) {
    auto full = FullPath(path);
    if (!full) throw std::invalid_argument("registry path without a known root: " + path);
    return *std::move(full);
}

// --- Text ------------------------------------------------------------------

// Code points from UTF-16LE; a pair gives one code point, a lone surrogate
// stays as it is (and becomes '?' in ANSI). `size` must be even.
std::u32string DecodeUtf16(const std::uint8_t* bytes, std::size_t size) {
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        // Low byte first: 41 00 gives 0x0041.
        units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    std::u32string out;
    out.reserve(units.size());
    for (std::u16string_view rest = units; !rest.empty();) {
        const text::Utf16Step step = text::DecodeUtf16CodePoint(rest);
        out.push_back(step.CodePoint);
        // A surrogate pair takes two units and gives one code point, so the view advances by the
        // step's length, not by one.
        rest.remove_prefix(step.Length);
    }
    return out;
}

enum class Encoding { Ansi, Utf16 };

// The text as the A-functions see it. An ANSI file's text already is ANSI:
// its "code points" are its bytes.
std::string ToAnsi(const std::u32string& text, Encoding encoding) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t cp : text) {
        // For an ANSI file the cast gives back the byte that Split widened: 0xE9 became U+00E9 and
        // is 0xE9 again. Either way one code point gives one byte.
        out.push_back(encoding == Encoding::Ansi ? static_cast<char>(cp) : text::EncodeCp1252(cp));
    }
    return out;
}

bool IsHexDigit(char32_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The caller must have checked IsHexDigit. Setting bit 0x20 lowers a letter's case: 'B' (0x42)
// becomes 'b' (0x62), which gives 1 + 10 = 11.
unsigned HexDigitValue(char32_t c) {
    if (c <= '9') return static_cast<unsigned>(c - '0');
    return static_cast<unsigned>((c | 0x20) - 'a' + 10);
}

constexpr std::u32string_view kUnicodeHeader = U"Windows Registry Editor Version 5.00";
constexpr std::u32string_view kAnsiHeader = U"REGEDIT4";

// --- The parser --------------------------------------------------------------

class Parser {
public:
    // Split runs after the members have their defaults and may already throw ParseError.
    Parser(const std::vector<std::uint8_t>& bytes, const std::string& file) : File_(file) { Split(bytes); }

    Image Run() {
        // Header and encoding must agree: the version 5 header in an ANSI file is refused, as is
        // REGEDIT4 in UTF-16. Split stores at least one line, so Lines_[0] exists even for an
        // empty file, which fails here.
        if (Lines_[0] != (Encoding_ == Encoding::Utf16 ? kUnicodeHeader : kAnsiHeader)) {
            throw ParseError(File_, 1, "not a registry export: unknown header");
        }
        // Index_ is a member because HexBytes moves it over continuation lines; the loop then goes
        // on after the last line the value used.
        for (Index_ = 1; Index_ < Lines_.size(); ++Index_) {
            Pos_ = 0;
            SkipSpace();
            if (AtEnd() || Peek() == ';') continue;
            if (Peek() == '[') {
                KeyLine();
            } else if (Peek() == '"' || Peek() == '@') {
                ValueLine();
            } else {
                Fail("unexpected text; expected a [key], a value or a comment");
            }
        }
        // The image is moved out, so a Parser can run only once.
        return std::move(Image_);
    }

private:
    // Lines without their line end and trailing blanks, which carry nothing.
    void Split(const std::vector<std::uint8_t>& bytes) {
        std::u32string text;
        if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
            Encoding_ = Encoding::Utf16;
            const std::size_t units = (bytes.size() - 2) / 2;
            text = DecodeUtf16(bytes.data() + 2, units * 2);
            // Checked after decoding the whole units, because the line ends among them give the
            // line number for the error.
            if ((bytes.size() - 2) % 2 != 0) {
                const auto line = 1 + std::count(text.begin(), text.end(), U'\n');
                throw ParseError(File_, static_cast<int>(line), "truncated UTF-16: odd number of bytes");
            }
        } else {
            Encoding_ = Encoding::Ansi;
            // The bytes are unsigned, so those above 0x7F widen to 0x80 to 0xFF and not to huge
            // values.
            text.assign(bytes.begin(), bytes.end());
        }
        std::size_t start = 0;
        for (;;) {
            const auto end = text.find(U'\n', start);
            // The piece after the last line end is stored too, even when empty: "a\n" gives two
            // lines.
            std::u32string line = text.substr(start, end == std::u32string::npos ? end : end - start);
            // KeyLine and HexBytes rely on this: they look for ']' and the continuing '\' in the
            // very last position.
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
                line.pop_back();
            }
            Lines_.push_back(std::move(line));
            if (end == std::u32string::npos) break;
            start = end + 1;
        }
    }

    [[noreturn]] void Fail(const std::string& what) const { FailAt(LineNumber(), what); }
    [[noreturn]] void FailAt(int line, const std::string& what) const { throw ParseError(File_, line, what); }
    int LineNumber() const { return static_cast<int>(Index_ + 1); }

    const std::u32string& Line() const { return Lines_[Index_]; }
    bool AtEnd() const { return Pos_ >= Line().size(); }
    char32_t Peek() const { return Line()[Pos_]; }
    void SkipSpace() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t')) ++Pos_;
    }
    // Case-sensitive, and moves Pos_ only on a match. At the end of the line it returns false, so
    // callers need no AtEnd check first.
    bool Consume(std::u32string_view word) {
        if (Line().compare(Pos_, word.size(), word) != 0) return false;
        Pos_ += word.size();
        return true;
    }
    void ExpectLineEnd(const char* after) {
        SkipSpace();
        if (!AtEnd()) Fail(std::string("unexpected text after ") + after);
    }

    // "[path]" opens a key, "[-path]" deletes one.
    void KeyLine() {
        ++Pos_;
        const bool remove = Consume(U"-");
        // Only the last ']' closes the key, so a name may itself contain one.
        if (Line().back() != ']' || Line().size() <= Pos_) Fail("key line without a closing ']'");
        // The count leaves out the bracket: "[HKCU\A]" has 8 characters and Pos_ is 1, so 8 - 1 -
        // 1 = 6 are taken, "HKCU\A".
        const std::string path = ToAnsi(Line().substr(Pos_, Line().size() - 1 - Pos_), Encoding_);
        if (path.empty() || path.front() == '\\' || path.back() == '\\' || path.find("\\\\") != std::string::npos) {
            Fail("key path with an empty name");
        }
        auto full = FullPath(path);
        if (!full) Fail("key path without a known root: " + path);
        if (remove) {
            Image_.DeleteKey(*full);
            Key_.reset();
        } else {
            Image_.AddKey(*full);
            Key_ = std::move(full);
        }
    }

    void ValueLine() {
        const int first = LineNumber();
        // After "[-key]" no key is open either: its values would go nowhere.
        if (!Key_) Fail("value line outside a key");
        std::string name;
        // The name stays empty, the same name that a quoted "" gives.
        if (Consume(U"@")) {
            // the unnamed value
        } else {
            name = ToAnsi(QuotedText("value name"), Encoding_);
        }
        SkipSpace();
        if (!Consume(U"=")) Fail("expected '=' after the value name");
        SkipSpace();
        if (Consume(U"-")) {
            ExpectLineEnd("'-'");
            // Deleting a value that is not there is no error.
            Image_.DeleteValue(*Key_, name);
            return;
        }
        Value value;
        if (!AtEnd() && Peek() == '"') {
            const std::string text = ToAnsi(QuotedText("string"), Encoding_);
            ExpectLineEnd("the string");
            value.Type = kRegSz;
            value.Data.assign(text.begin(), text.end());
            // The terminating NUL is part of the data and its size: "ab" is stored as 61 62 00.
            value.Data.push_back(0);
        } else if (Consume(U"dword:")) {
            value.Type = kRegDword;
            const std::uint32_t number = HexNumber("dword");
            ExpectLineEnd("the dword");
            // Lowest byte first: dword:00000102 is stored as 02 01 00 00.
            for (int shift = 0; shift < 32; shift += 8)
                value.Data.push_back(static_cast<std::uint8_t>(number >> shift));
        } else if (Consume(U"hex")) {
            value.Type = kRegBinary;
            if (Consume(U"(")) {
                // The type is written in hex too: hex(2) is kRegExpandSz, and hex(b) would be type
                // 11.
                value.Type = HexNumber("value type");
                if (!Consume(U")")) Fail("expected ')' after the value type");
            }
            if (!Consume(U":")) Fail("expected ':' after hex");
            value.Data = HexBytes();
            // A UTF-16 export lists text as UTF-16LE bytes, but queries return ANSI: 61 00 62 00
            // 00 00 becomes 61 62 00. An ANSI file's bytes are kept, and no NUL is added in either
            // case.
            const bool text = value.Type == kRegSz || value.Type == kRegExpandSz || value.Type == kRegMultiSz;
            if (text && Encoding_ == Encoding::Utf16) {
                // Only the whole list shows the count, hence the value's first line.
                if (value.Data.size() % 2 != 0) {
                    FailAt(first, "value starting on this line: odd number of bytes for UTF-16 text");
                }
                const std::string ansi = ToAnsi(DecodeUtf16(value.Data.data(), value.Data.size()), Encoding_);
                value.Data.assign(ansi.begin(), ansi.end());
            }
        } else {
            Fail("unknown value type; expected \"text\", dword:, hex: or hex(type):");
        }
        Image_.SetValue(*Key_, name, std::move(value));
    }

    // A quoted name or string with the escapes \\ and \"; Pos_ is on the quote.
    std::u32string QuotedText(const char* what) {
        std::u32string text;
        ++Pos_;
        for (;;) {
            if (AtEnd()) Fail(std::string("unterminated ") + what);
            const char32_t c = Line()[Pos_++];
            if (c == '"') return text;
            if (c == '\\') {
                // A backslash as the last character has nothing to escape; without this check the
                // next read would pass the end of the line.
                if (AtEnd()) Fail(std::string("unterminated ") + what);
                const char32_t escaped = Line()[Pos_++];
                if (escaped != '\\' && escaped != '"') Fail(std::string("unknown escape in ") + what);
                text.push_back(escaped);
            } else {
                text.push_back(c);
            }
        }
    }

    // One to eight hex digits: a dword or a type number.
    std::uint32_t HexNumber(const char* what) {
        std::uint32_t number = 0;
        std::size_t digits = 0;
        // More than eight digits shift the high bits out, but the count still goes on, so the
        // check below refuses the number before it is used.
        for (; !AtEnd() && IsHexDigit(Peek()); ++Pos_, ++digits) number = (number << 4) | HexDigitValue(Peek());
        if (digits == 0 || digits > 8) Fail(std::string(what) + " needs 1 to 8 hex digits");
        return number;
    }

    // Comma-separated bytes of one or two hex digits. A trailing '\' continues
    // the list on the next line; a byte never spans lines.
    std::vector<std::uint8_t> HexBytes() {
        std::vector<std::uint8_t> bytes;
        // True where a byte must come next: at the start and after a comma. It keeps its value
        // across a continued line, so a break may stand on either side of a comma.
        bool expectByte = true;
        for (;;) {
            SkipSpace();
            if (AtEnd()) {
                // An empty list is allowed and gives a value of size 0; "01," is not, since a byte
                // is still due.
                if (expectByte && !bytes.empty()) Fail("hex list ends with ','");
                return bytes;
            }
            // A backslash counts as a continuation only at the end of the line; elsewhere it falls
            // through to the errors below.
            if (Peek() == '\\' && Pos_ + 1 == Line().size()) {
                if (Index_ + 1 == Lines_.size()) Fail("hex list continued past the end of the file");
                // From here on errors name the continuation line, not the one where the value
                // began.
                ++Index_;
                Pos_ = 0;
                continue;
            }
            if (!expectByte) {
                if (!Consume(U",")) Fail("expected ',' between hex bytes");
                expectByte = true;
                continue;
            }
            unsigned byte = 0;
            std::size_t digits = 0;
            for (; !AtEnd() && IsHexDigit(Peek()); ++Pos_, ++digits) byte = (byte << 4) | HexDigitValue(Peek());
            if (digits == 0 || digits > 2) Fail("bad hex digit in hex list");
            bytes.push_back(static_cast<std::uint8_t>(byte));
            expectByte = false;
        }
    }

    std::string File_;
    Encoding Encoding_ = Encoding::Ansi;
    std::vector<std::u32string> Lines_;
    // Zero-based index of the current line; LineNumber adds one for messages.
    std::size_t Index_ = 0;
    std::size_t Pos_ = 0;
    // The key that value lines go to, with its root in full; empty before the first key line and
    // after a deletion.
    std::optional<std::string> Key_;
    Image Image_;
};

}  // namespace

// --- Image -------------------------------------------------------------------

bool Image::NoCaseLess::operator()(const std::string& a, const std::string& b) const {
    // Paths that differ only in ASCII case are equal in this order, as neither is less than the
    // other.
    return text::CompareAsciiNoCase(a, b) < 0;
}

bool Image::HasKey(const std::string& path) const {
    const auto full = FullPath(path);
    if (!full) return false;
    // A known root exists even when the file never names it; any other key must have an entry.
    return full->find('\\') == std::string::npos || Keys_.count(*full) != 0;
}

const Value* Image::FindValue(const std::string& path, const std::string& name) const {
    const auto full = FullPath(path);
    if (!full) return nullptr;
    const auto key = Keys_.find(*full);
    if (key == Keys_.end()) return nullptr;
    const auto value = key->second.find(name);
    // The pointer leads into the map, so it holds only while the image lives and the value is not
    // deleted.
    return value != key->second.end() ? &value->second : nullptr;
}

void Image::AddKey(const std::string& path) {
    const std::string full = FullPathOrThrow(path);
    // Adds the parents first: for "HKEY_USERS\A\B" the loop adds the root and "HKEY_USERS\A", the
    // line after it the key itself. Keys already there keep their values.
    for (auto cut = full.find('\\'); cut != std::string::npos; cut = full.find('\\', cut + 1)) {
        Keys_.try_emplace(full.substr(0, cut));
    }
    Keys_.try_emplace(full);
}

void Image::SetValue(const std::string& path, const std::string& name, Value value) {
    AddKey(path);
    // A value set twice keeps the last data.
    Keys_[FullPathOrThrow(path)].insert_or_assign(name, std::move(value));
}

void Image::DeleteKey(const std::string& path) {
    const std::string full = FullPathOrThrow(path);
    // The added backslash limits the prefix match to subkeys: deleting "HKEY_USERS\A" takes
    // "HKEY_USERS\A\B" along but leaves "HKEY_USERS\AB".
    const std::string below = full + "\\";
    std::erase_if(Keys_, [&](const auto& entry) {
        const std::string& key = entry.first;
        return text::EqualAsciiNoCase(key, full) ||
               (key.size() > below.size() &&
                text::EqualAsciiNoCase(std::string_view(key).substr(0, below.size()), below));
    });
}

void Image::DeleteValue(const std::string& path, const std::string& name) {
    const auto full = FullPath(path);
    // Unlike DeleteKey, an unknown root is ignored here, as is a missing key.
    if (!full) return;
    const auto key = Keys_.find(*full);
    if (key != Keys_.end()) key->second.erase(name);
}

Image Parse(const std::vector<std::uint8_t>& bytes, const std::string& file) { return Parser(bytes, file).Run(); }

}  // namespace wrenfold::platform::regfile
