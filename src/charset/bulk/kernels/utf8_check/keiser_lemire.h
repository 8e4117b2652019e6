#pragma once

// The UTF-8 check after Keiser and Lemire ("Validating UTF-8 in less than
// one instruction per byte"), written once over a width wrapper (TSsse3,
// TAvx2, TAvx512): each pair of neighbouring bytes' nibbles is looked up
// in three tables, which marks every kind of ill-formed pair, and the
// third and fourth bytes of a sequence are checked to be continuation
// bytes and none cut short. A wider register's 16-byte lanes each look up
// their own copy of the tables. A form's file defines WRENFOLD_FORM_TARGET
// (cpu/target.h) and includes this after its width's header.

namespace wrenfold::bulk_standard::keiser_lemire {
namespace {

// The marks of ill-formed pairs: a pair is ill-formed where the marks of
// its first byte's high nibble, its first byte's low nibble and its second
// byte's high nibble share a bit.
constexpr std::uint8_t kTooShort = 1 << 0;   // a lead, then no continuation
constexpr std::uint8_t kTooLong = 1 << 1;    // ASCII, then a continuation
constexpr std::uint8_t kOverlong3 = 1 << 2;  // E0 80-9F
constexpr std::uint8_t kTooLarge = 1 << 3;   // F4 90-BF, F5-FF
constexpr std::uint8_t kSurrogate = 1 << 4;  // ED A0-BF
constexpr std::uint8_t kOverlong2 = 1 << 5;  // C0-C1
constexpr std::uint8_t kTooLarge1000 = 1 << 6;
constexpr std::uint8_t kOverlong4 = 1 << 6;  // F0 80-8F
constexpr std::uint8_t kTwoConts = 1 << 7;   // two continuations: right only as a third or fourth byte
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

template <class W>
struct TChecker {
    using V = typename W::TVector;

    V Error;
    V Previous;
    V PreviousIncomplete;
    V Byte1High;
    V Byte1Low;
    V Byte2High;

    // The three tables, in every 16-byte lane.
    WRENFOLD_FORM_TARGET static TChecker Start() {
        return {W::Zero(),
                W::Zero(),
                W::Zero(),
                W::Table(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTwoConts,
                         kTwoConts, kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort,
                         kTooShort | kOverlong3 | kSurrogate, kTooShort | kTooLarge | kTooLarge1000 | kOverlong4),
                W::Table(kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
                         kCarry | kTooLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge,
                         kLarge | kSurrogate, kLarge, kLarge),
                W::Table(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                         kCont | kOverlong3 | kTooLarge1000 | kOverlong4, kCont | kOverlong3 | kTooLarge,
                         kCont | kSurrogate | kTooLarge, kCont | kSurrogate | kTooLarge, kTooShort, kTooShort,
                         kTooShort, kTooShort)};
    }

    WRENFOLD_FORM_TARGET void Check(V input) {
        if (W::Mask(input) == 0) {
            // ASCII ends any sequence: one still open before it is cut short.
            Error = W::Or(Error, PreviousIncomplete);
            PreviousIncomplete = W::Zero();
            Previous = input;
            return;
        }
        const V before = W::Before(input, Previous);
        const V prev1 = W::template Previous<1>(input, before);
        const V byte1High = W::Shuffle(Byte1High, W::HighNibbles(prev1));
        const V byte1Low = W::Shuffle(Byte1Low, W::And(prev1, W::Bytes(0x0F)));
        const V byte2High = W::Shuffle(Byte2High, W::HighNibbles(input));
        const V special = W::And(W::And(byte1High, byte1Low), byte2High);
        // Bytes two after a lead of three or four, or three after a lead
        // of four: continuations, which the tables mark as two in a row.
        const V third = W::SaturatingSub(W::template Previous<2>(input, before), W::Bytes(0xE0 - 1));
        const V fourth = W::SaturatingSub(W::template Previous<3>(input, before), W::Bytes(0xF0 - 1));
        const V must23With80 = W::WhereNonZero(W::Or(third, fourth), W::Bytes(0x80));
        Error = W::Or(Error, W::Xor(must23With80, special));
        // A lead in the last three bytes that wants more than the register
        // holds.
        PreviousIncomplete = W::SaturatingSub(input, W::EndingWith(0xF0 - 1, 0xE0 - 1, 0xC0 - 1));
        Previous = input;
    }

    WRENFOLD_FORM_TARGET static bool WellFormed(const std::uint8_t* in, std::size_t count) {
        TChecker c = Start();
        std::size_t i = 0;
        for (; i + W::kBytes <= count; i += W::kBytes) {
            c.Check(W::Load(in + i));
            // Ill-formed text is found early: checked every 1 KiB.
            if ((i & 1023) == 1024 - W::kBytes && W::Any(c.Error)) return false;
        }
        // The rest, and then ASCII: a sequence open at the end is cut short.
        c.Check(W::LoadFirst(in + i, count - i));
        c.Check(W::Zero());
        return !W::Any(c.Error);
    }

private:
    static constexpr std::uint8_t kLarge = kCarry | kTooLarge | kTooLarge1000;
    static constexpr std::uint8_t kCont = kTooLong | kOverlong2 | kTwoConts;
};

}  // namespace
}  // namespace wrenfold::bulk_standard::keiser_lemire
