#pragma once

// //TRANSLIT as glibc's iconv does it in the C.UTF-8 locale: a character
// that the target charset cannot hold is replaced by the first of its
// replacements (typographic quotes by ASCII ones, a ligature by its
// letters, a letter with marks by its base letter, ...) that the target
// holds whole, else by "?". The replacements come from glibc's own
// behaviour (scripts/gen-translit, translit_table.inc).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/stream.h"
#include "charset/bulk.h"

namespace wrenfold::standard {
class TStandardWriter;
}

namespace wrenfold::conv {

struct TTranslitAlternative {
    std::uint32_t Offset;
    std::uint8_t Length;
};

struct TTranslitEntry {
    char32_t CodePoint;
    std::uint16_t First;
    std::uint8_t Count;
};

// What takes the place of `codePoint`: the first replacement whose every
// code point `holds` accepts, else "?" where it holds that, else nothing.
std::u32string Transliterate(char32_t codePoint, const std::function<bool(char32_t)>& holds);

// The glibc version the replacements were taken from.
std::string_view TranslitSource();

// Between a converter from the input's charset to UTF-8 and `output`: the
// UTF-8 it is given, every code point that `to` cannot hold replaced, goes
// on through a converter from UTF-8 to `to` (standard charsets), which
// therefore never fails. Finish once, after the last input.
class TTranslitStream : public TStream {
public:
    TTranslitStream(TStream& output, const std::string& to);
    ~TTranslitStream() override;

    // All of `count`, or 0 once the output has refused anything.
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int32_t Seek(std::int32_t offset, TSeekOrigin origin) override;

    // The end of the text: what the converter still holds, and the close
    // of its writer. False when the output refused anything.
    bool Finish();

private:
    bool Holds(char32_t codePoint);
    bool Pass(std::span<const std::uint8_t> text, bool last);

    TStream& Output_;
    std::unique_ptr<TBulkConverter> ToTarget_;
    std::unique_ptr<TCharWriter> Probe_;
    const standard::TStandardWriter* Writer_ = nullptr;
    std::string Carry_;
    std::string Filtered_;
    std::vector<std::uint8_t> Out_;
    bool Refused_ = false;
};

}  // namespace wrenfold::conv
