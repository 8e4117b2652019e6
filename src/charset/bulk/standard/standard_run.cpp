/*
 * Picks the conversion loop for a pair of charset objects, with the tables that it reads, and
 * drives it over input that arrives in pieces. Pick fills the members, and Context hands them to
 * the loop on each call of Run. Run first settles the bytes held in the caller's TInputState
 * through RunCarry, and only then runs the loop on the input itself. State that must outlive a
 * call sits in States_ and in the UTF-7 writer; BeginInput resets the reading side, and Close
 * writes what still has to end the output.
 */
#include "charset/bulk/standard/standard_run.h"

#include "charset/bulk/standard/multi_byte_tables.h"

#include <algorithm>
#include <type_traits>

#include "charset/charrw.h"
#include "charset/single_byte.h"
#include "charset/standard.h"
#include "charset/standard/codec.h"
#include "charset/standard/single_byte.h"
#include "charset/standard/utf16.h"
#include "charset/standard/utf7.h"
#include "charset/standard/utf8.h"

namespace wrenfold::bulk_standard {

namespace {

using bulk_loops::TInputState;

bool StopsAtFailure(TStop stop) { return stop == TStop::Failed || stop == TStop::Unencodable; }

// An unencodable code point is reported by its value, malformed input by its kind and the byte at
// the failure. The offset counts from the start of the whole input, not of this piece.
void Fail(TInputState& state, std::int64_t offset, std::uint8_t byte, const TUtfAdvance& a, TBulkStep& result) {
    if (a.Stop == TStop::Unencodable) {
        state.Failure = bulk_loops::EncodeFailure(offset, a.CodePoint);
    } else {
        state.Failure = TConversionFailure{};
        state.Failure.Offset = offset;
        state.Failure.Message = MalformedMessage(a.Kind);
        state.Failure.Byte = byte;
    }
    result.Status = TBulkStatus::Failed;
}

// Consumed counts within this call and Offset over the whole input, so both must move together.
// Bytes put into the carry are counted when they are stored, and not again when the loop later
// reads them.
void Take(TInputState& state, std::size_t count, TBulkStep& result) {
    result.Consumed += count;
    state.Offset += static_cast<std::int64_t>(count);
}

}  // namespace

namespace {

// UTF-16 without a mark in either order, or "utf-16" with its mark;
// whether it is big-endian, or marked.
template <class TUtf16, class TCodec>
bool PlainUtf16(const TCodec& codec, bool& bigEndian, bool& marked) {
    // The kind must be checked before the cast, since the codec arrives as its base class.
    if (codec.Kind() != TCharRWKind::StandardUtf16) return false;
    const auto& utf16 = static_cast<const TUtf16&>(codec);
    bigEndian = utf16.IsPlainBigEndian();
    // A reader is marked when the mark decides its order, a writer when it writes a little-endian
    // mark.
    if constexpr (std::is_same_v<TUtf16, standard::TStandardUtf16Reader>) {
        marked = utf16.MarkDecides();
    } else {
        marked = utf16.WritesLittleEndianMark();
    }
    return utf16.IsPlainLittleEndian() || bigEndian || marked;
}

}  // namespace

// Standard UTF-8 and single-byte charsets to and from UTF-16LE, single-byte
// charsets to and from UTF-8, and the multi-byte ones and UTF-32 to and from
// both, run in loops of their own; UTF-16BE on one side goes through the
// same loops with its units swapped.
bool TStandardRun::Pick(const TCharReader& reader, TCharWriter& writer, const bulk_dispatch::TKernels& kernels) {
    bool fromBigEndian = false, toBigEndian = false, fromMarked = false, toMarked = false;
    const bool fromUtf16 = PlainUtf16<standard::TStandardUtf16Reader>(reader, fromBigEndian, fromMarked);
    const bool toUtf16 = PlainUtf16<standard::TStandardUtf16Writer>(writer, toBigEndian, toMarked);
    // Both sides big-endian or marked: the objects.
    if ((fromBigEndian || fromMarked) && (toBigEndian || toMarked)) return false;
    // The table of a single-byte charset is reachable only through its concrete class; a null
    // pointer below means that this side is something else.
    const auto* singleReader = reader.Kind() == TCharRWKind::StandardSingleByte
                                   ? static_cast<const standard::TStandardSingleByteReader*>(&reader)
                                   : nullptr;
    const auto* singleWriter = writer.Kind() == TCharRWKind::StandardSingleByte
                                   ? static_cast<const standard::TStandardSingleByteWriter*>(&writer)
                                   : nullptr;
    if (reader.Kind() == TCharRWKind::StandardUtf7 && (toUtf16 || writer.Kind() == TCharRWKind::StandardUtf8)) {
        Loop_ = toUtf16 ? &Utf7ToUtf16 : &Utf7ToUtf8;
    } else if (reader.Kind() == TCharRWKind::StandardUtf8 && toUtf16) {
        Loop_ = &Utf8ToUtf16;
    } else if (fromUtf16 && writer.Kind() == TCharRWKind::StandardUtf8) {
        Loop_ = &Utf16ToUtf8;
    } else if (singleReader != nullptr && (toUtf16 || writer.Kind() == TCharRWKind::StandardUtf8)) {
        Table_ = &singleReader->Table();
        for (std::size_t byte = 0; byte < 256; ++byte) {
            // The two forms differ at undefined bytes: Units holds 0 there, the same value as
            // U+0000, while Marked holds kNoCharacter and keeps the two apart.
            const std::uint16_t cp = (*Table_)[byte];
            Decode_.Units[byte] = cp == standard::kUndefined ? 0 : cp;
            Decode_.Marked[byte] = cp == standard::kUndefined ? bulk_kernels::kNoCharacter : cp;
        }
        Loop_ = toUtf16 ? &SingleByteToUtf16 : &SingleByteToUtf8;
    } else if ((fromUtf16 || reader.Kind() == TCharRWKind::StandardUtf8) && singleWriter != nullptr) {
        MakeInverse(*singleWriter);
        Loop_ = fromUtf16 ? &Utf16ToSingleByte : &Utf8ToSingleByte;
    }
    // The general choices are tried only while no special loop was found. This relies on Loop_
    // being null when Pick begins, as it is in a new object.
    if (Loop_ == nullptr) PickPointByPoint(reader, writer, singleReader, singleWriter, fromUtf16, toUtf16);
    if (Loop_ == nullptr) PickMultiByte(reader, writer, fromUtf16, toUtf16);
    Kernels_ = &kernels;
    // The loops know only little-endian units without a mark, so the picked one becomes the inner
    // loop and a wrapper takes its place. One wrapper is enough, because pairs that would need one
    // on both sides were turned away above.
    if (Loop_ != nullptr && (fromBigEndian || toBigEndian || fromMarked || toMarked)) {
        LittleEndian_ = Loop_;
        Loop_ = fromBigEndian ? &FromBigEndian : toBigEndian ? &ToBigEndian : fromMarked ? &FromMarked : &ToMarked;
    }
    return Loop_ != nullptr;
}

// Any other pair of standard UTF-8, UTF-16LE and single-byte charsets.
void TStandardRun::PickPointByPoint(const TCharReader& reader, TCharWriter& writer,
                                    const standard::TStandardSingleByteReader* singleReader,
                                    const standard::TStandardSingleByteWriter* singleWriter, bool fromUtf16,
                                    bool toUtf16) {
    const bool fromUtf8 = reader.Kind() == TCharRWKind::StandardUtf8;
    const bool toUtf8 = writer.Kind() == TCharRWKind::StandardUtf8;
    const bool toUtf7 = writer.Kind() == TCharRWKind::StandardUtf7;
    if (!(fromUtf8 || fromUtf16 || singleReader != nullptr) ||
        !(toUtf8 || toUtf16 || toUtf7 || singleWriter != nullptr)) {
        return;
    }
    From_ = fromUtf8 ? TPointCodec::Utf8 : fromUtf16 ? TPointCodec::Utf16Le : TPointCodec::SingleByte;
    To_ = toUtf8    ? TPointCodec::Utf8
          : toUtf16 ? TPointCodec::Utf16Le
          : toUtf7  ? TPointCodec::Utf7
                    : TPointCodec::SingleByte;
    // The run keeps a plain pointer to the writer and does not own it, so the writer must live as
    // long as the run does. The loops change its state as they encode.
    if (toUtf7) Utf7_ = static_cast<standard::TStandardUtf7Writer*>(&writer);
    if (singleReader != nullptr) Table_ = &singleReader->Table();
    if (singleWriter != nullptr) MakeInverse(*singleWriter);
    // What reaches PointByPoint is a single-byte charset to UTF-7 or to another single-byte
    // charset, UTF-8 to UTF-8, and UTF-16 to UTF-16; Pick has already given the other pairs their
    // loops.
    Loop_ = fromUtf16 && toUtf7 ? &Utf16ToUtf7 : fromUtf8 && toUtf7 ? &Utf8ToUtf7 : &PointByPoint;
}

// A multi-byte charset or UTF-32 to or from UTF-8 and UTF-16LE.
void TStandardRun::PickMultiByte(const TCharReader& reader, TCharWriter& writer, bool fromUtf16, bool toUtf16) {
    const bool fromUtf8 = reader.Kind() == TCharRWKind::StandardUtf8;
    const bool toUtf8 = writer.Kind() == TCharRWKind::StandardUtf8;
    standard::TMultiByteCodec codec{};
    if (reader.Kind() == TCharRWKind::StandardMultiByte && (toUtf8 || toUtf16)) {
        codec = static_cast<const standard::TMultiByteReaderBase&>(reader).Codec();
        MultiByte_ = &MultiByteLoopsFor(codec);
        Loop_ = toUtf8 ? MultiByte_->ToUtf8 : MultiByte_->ToUtf16;
    } else if (writer.Kind() == TCharRWKind::StandardMultiByte && (fromUtf8 || fromUtf16)) {
        codec = static_cast<const standard::TMultiByteWriterBase&>(writer).Codec();
        MultiByte_ = &MultiByteLoopsFor(codec);
        Loop_ = fromUtf8 ? MultiByte_->FromUtf8 : MultiByte_->FromUtf16;
        MultiByteWriter_ = true;
        // The encoder is reset here and not in BeginInput, so its state runs on from one input to
        // the next until Close.
        MultiByte_->ResetEncoder(States_);
    } else {
        return;
    }
    MultiByteTables_ = MultiByteTablesFor(codec);
    MultiByte_->ResetDecoder(States_);
}

// Only the reading states start over. The encoder's state, Utf16MarkWritten and the UTF-7 writer
// belong to the output, which may go on across several inputs; resetting them here could, for one,
// write a second mark in the middle of the text.
void TStandardRun::BeginInput() {
    States_.Utf7 = {};
    States_.Utf16Order = 0;
    if (MultiByte_ != nullptr) MultiByte_->ResetDecoder(States_);
}

// The table's undefined positions carry the mark, which the inverse leaves
// out.
void TStandardRun::MakeInverse(const standard::TStandardSingleByteWriter& writer) {
    TCodeTable table{};
    std::copy(writer.Table().begin(), writer.Table().end(), table.begin());
    Inverse_ = std::make_unique<TInverseTable>(SortedReverseIndex(table), standard::kUndefined);
}

// The context points into this object, States_ included, so it is made afresh for each call and
// must not outlive the run.
TLoopContext TStandardRun::Context(bool charRefs) const {
    return TLoopContext{From_,    To_,   Kernels_,      &Decode_,         Table_,  Inverse_.get(),
                        charRefs, Utf7_, LittleEndian_, MultiByteTables_, &States_};
}

// Returns the number of bytes written. The size of the output is not looked at, so the caller must
// bring the room: up to kMaxFinish bytes for a multi-byte writer.
std::size_t TStandardRun::Close(std::span<std::uint8_t> output) const {
    if (MultiByteWriter_) return MultiByte_->Finish(States_, output.data());
    return Utf7_ != nullptr ? Utf7_->CloseInto(output.data()) : 0;
}

// Runs the loop on a small joined buffer, into a small output of its own, and copies the result
// over only once it is known to fit. The joined bytes may reach past the cut code point, so pos,
// counted from the start of the carry, tells how much of the carry and how much of the input was
// used.
bool TStandardRun::RunCarry(TInputState& state, const TLoopContext& context, std::span<const std::uint8_t> input,
                            std::span<std::uint8_t> output, bool last, TBulkStep& result) const {
    // The carry and the front of the input: the code point that begins in
    // the carry, and what the loop takes after it.
    const std::size_t held = state.CarryLength;
    std::uint8_t joined[2 * sizeof state.Carry];
    const std::size_t more = std::min(input.size() - result.Consumed, sizeof joined - held);
    std::copy_n(state.Carry, held, joined);
    std::copy_n(input.data() + result.Consumed, more, joined + held);
    // The joined bytes end the text only if they reach the end of the last piece. Otherwise a
    // sequence cut by the buffer's end would be refused, although the rest of it follows in the
    // input.
    const bool end = last && result.Consumed + more == input.size();
    std::uint8_t one[4 * kRoomForReference];
    // The loop changes States_ through the context even in a const call, so a copy is needed to
    // undo a try whose result is not taken.
    const TCodecStates before = States_;
    const TUtfAdvance a = Loop_(context, joined, joined + held + more, one, one + sizeof one, end);
    // A failure is reported where the loop met it: a loop that carries a
    // state (UTF-7's reader) may not meet it again from there.
    const bool failed = StopsAtFailure(a.Stop);
    const auto failAt = static_cast<std::size_t>(a.In - joined);
    // Refused bytes count as taken, so that the next call goes on behind them.
    const std::size_t pos = failed ? failAt + a.Used : failAt;
    const std::size_t produced = static_cast<std::size_t>(a.Out - one);
    // With U+20AC in single-byte pieces, E2 is held and 82 arrives: the loop takes nothing, and
    // the carry grows to E2 82. When AC comes, pos is 3 with 2 held, so one byte of input is
    // counted.
    if (pos == 0 && a.Stop == TStop::NeedMore) {
        // Still inside the code point: all of it waits.
        States_ = before;
        std::copy_n(joined + held, more, state.Carry + held);
        state.CarryLength += more;
        Take(state, more, result);
        return false;
    }
    // Neither the carry nor the counts have changed yet, so a call with more room joins the same
    // bytes and tries again.
    if (produced > output.size() - result.Produced || (pos == 0 && !failed)) {
        States_ = before;
        result.Status = TBulkStatus::OutputFull;
        return false;
    }
    std::copy_n(one, produced, output.data() + result.Produced);
    result.Produced += produced;
    // Offset already includes the held bytes: at offset 10 with 2 held, the carry began at 8. It
    // is worked out before Take moves Offset on.
    const std::int64_t carryOffset = state.Offset - static_cast<std::int64_t>(held);
    // Past the carry, only the part of pos that lies in the input is counted. Short of it, the
    // bytes left move to the front, and Run calls again while any are held.
    if (pos >= held) {
        state.CarryLength = 0;
        Take(state, pos - held, result);
    } else {
        std::copy(state.Carry + pos, state.Carry + held, state.Carry);
        state.CarryLength = held - pos;
    }
    if (failed) {
        Fail(state, carryOffset + static_cast<std::int64_t>(failAt), failAt < held + more ? joined[failAt] : 0, a,
             result);
        return false;
    }
    return true;
}

// The carry goes first, because its bytes precede the input in the text. After that the loop
// writes straight into the caller's output, with no copy in between.
TBulkStep TStandardRun::Run(TInputState& state, bool charRefs, std::span<const std::uint8_t> input,
                            std::span<std::uint8_t> output, bool last) const {
    const TLoopContext context = Context(charRefs);
    TBulkStep result;
    // One round may use only part of the carry, so it is repeated until nothing is held and the
    // input can be read from a code point's beginning.
    while (state.CarryLength > 0) {
        if (!RunCarry(state, context, input, output, last, result)) return result;
    }
    const std::uint8_t* const in = input.data() + result.Consumed;
    const std::uint8_t* const inEnd = input.data() + input.size();
    std::uint8_t* const out = output.data() + result.Produced;
    const TUtfAdvance a = Loop_(context, in, inEnd, out, output.data() + output.size(), last);
    result.Produced += static_cast<std::size_t>(a.Out - out);
    const auto done = static_cast<std::size_t>(a.In - in);
    switch (a.Stop) {
    case TStop::Done: Take(state, done, result); break;
    case TStop::OutputFull:
        Take(state, done, result);
        result.Status = TBulkStatus::OutputFull;
        break;
    // The cut code point moves into the carry and counts as consumed, so the caller need not bring
    // these bytes again.
    case TStop::NeedMore: {
        const auto rest = static_cast<std::size_t>(inEnd - a.In);
        std::copy_n(a.In, rest, state.Carry);
        state.CarryLength = rest;
        Take(state, done + rest, result);
        break;
    }
    case TStop::Failed:
    case TStop::Unencodable:
        // A refusal that takes no byte may stand at the input's end.
        Fail(state, state.Offset + static_cast<std::int64_t>(done), a.In < inEnd ? *a.In : 0, a, result);
        // Fail comes before this, since it needs the offset of the refused bytes and Take moves
        // Offset past them.
        Take(state, done + a.Used, result);
        break;
    }
    return result;
}

}  // namespace wrenfold::bulk_standard
