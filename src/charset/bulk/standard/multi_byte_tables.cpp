/*
 * Fills look-up tables for the multi-byte charsets by putting bytes, byte pairs and BMP code
 * points to each codec's own Decode and Encode. PlainPoint decides which decoded answers an entry
 * can hold, and FillDecoding and FillEncoding ask the questions. Tables keeps one finished set for
 * each codec type, and MultiByteTablesFor maps the codec's value to its set.
 */
#include "charset/bulk/standard/multi_byte_tables.h"

#include "charset/standard/chinese.h"
#include "charset/standard/japanese.h"
#include "charset/standard/korean.h"

namespace wrenfold::bulk_standard {

namespace {

using standard::TMultiByteCodec;
using TStep = standard::TMultiByteStep;

// A step's code point where it is one BMP code point other than U+0000
// from `used` bytes; 0 otherwise.
std::uint16_t PlainPoint(const TStep& step, std::size_t used) {
    // An entry has 16 bits and room for one code point. The match on Used keeps a step that took
    // only the first of two bytes from being filed as a pair.
    const bool plain = step.Result == TStep::TResult::Point && step.Used == used && step.Second == 0 &&
                       step.CodePoint != 0 && step.CodePoint <= 0xFFFF;
    return plain ? static_cast<std::uint16_t>(step.CodePoint) : 0;
}

template <class TCodec>
void FillDecoding(TMultiByteTables& tables) {
    tables.Pair.assign(1 << 16, 0);
    for (unsigned lead = 0; lead < 256; ++lead) {
        // One byte is a character by itself where the step reads it so
        // before every byte that may follow.
        std::uint16_t alone = 0;
        bool same = true;
        // Each follower after the first must give the same answer as the one before it. In
        // Shift_JIS 0xB1 reads as U+FF71 before all six, so Single[0xB1] is 0xFF71; 0x82 gives no
        // character from one byte, so its entry is 0.
        for (const std::uint8_t next : {0x00, 0x41, 0x7F, 0x80, 0xA1, 0xFF}) {
            typename TCodec::TDecoderState state{};
            const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(lead), next};
            const std::uint16_t point = PlainPoint(TCodec::Decode(state, bytes, 2, false), 1);
            same = same && (next == 0x00 || point == alone);
            alone = point;
        }
        tables.Single[lead] = same ? alone : 0;
        if (lead < 0x80) continue;
        for (unsigned trail = 0; trail < 256; ++trail) {
            typename TCodec::TDecoderState state{};
            const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail)};
            tables.Pair[lead << 8 | trail] = PlainPoint(TCodec::Decode(state, bytes, 2, false), 2);
        }
    }
}

template <class TCodec>
void FillEncoding(TMultiByteTables& tables) {
    tables.Encoded.assign(1 << 16, 0);
    for (char32_t cp = 1; cp <= 0xFFFF; ++cp) {
        if (standard::IsSurrogate(cp) || !TCodec::CanEncode(cp)) continue;
        typename TCodec::TEncoderState state{};
        std::uint8_t bytes[TCodec::kMaxEncoded];
        const std::size_t n = TCodec::Encode(state, cp, bytes);
        // A two-byte code keeps its lead in the low half: U+3042 in Shift_JIS is 0x82 0xA0 and is
        // stored as 0xA082.
        if (n == 1 && bytes[0] != 0) tables.Encoded[cp] = bytes[0];
        if (n == 2 && bytes[1] != 0) tables.Encoded[cp] = static_cast<std::uint16_t>(bytes[1] << 8 | bytes[0]);
    }
}

template <class TCodec>
const TMultiByteTables& Tables() {
    // The language builds a local static once, even when several threads arrive together.
    static const TMultiByteTables tables = [] {
        TMultiByteTables made;
        FillDecoding<TCodec>(made);
        FillEncoding<TCodec>(made);
        return made;
    }();
    return tables;
}

}  // namespace

const TMultiByteTables* MultiByteTablesFor(TMultiByteCodec codec) {
    switch (codec) {
    case TMultiByteCodec::ShiftJis: return &Tables<standard::TShiftJis>();
    // ISO-2022-JP's two-byte codes are EUC-JP's less their high bits.
    case TMultiByteCodec::EucJp:
    case TMultiByteCodec::Iso2022Jp: return &Tables<standard::TEucJp>();
    case TMultiByteCodec::Gbk: return &Tables<standard::TGbk>();
    case TMultiByteCodec::Gb18030: return &Tables<standard::TGb18030>();
    case TMultiByteCodec::Big5: return &Tables<standard::TBig5>();
    case TMultiByteCodec::EucKr: return &Tables<standard::TEucKr>();
    default: return nullptr;
    }
}

}  // namespace wrenfold::bulk_standard
