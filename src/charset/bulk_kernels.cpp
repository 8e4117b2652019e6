/*
 * Converts text between single-byte code pages, UTF-16LE and UTF-8, a block at a time. Each
 * converter checks the input and output room for a whole round before it touches either, so the
 * work inside needs no bounds tests, and returns how far it got in both. Too little room and input
 * it can't take end the loop alike, so the caller has to go on from the returned pointers. Nothing
 * is kept between calls, but SingleByteToUtf16 needs a table marked by MakeDecodeTable.
 */
#include "charset/bulk_kernels.h"

#include <cstring>

namespace wrenfold::bulk_kernels {

namespace {

// Through memcpy, since the text may lie at any address. Values have the machine's byte order, and
// the shifts below count on the low byte coming first.
inline std::uint16_t Load16(const std::uint8_t* at) {
    std::uint16_t value;
    std::memcpy(&value, at, 2);
    return value;
}
inline std::uint32_t Load32(const std::uint8_t* at) {
    std::uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}
inline std::uint64_t Load64(const std::uint8_t* at) {
    std::uint64_t value;
    std::memcpy(&value, at, 8);
    return value;
}
inline void Store16(std::uint8_t* at, std::uint32_t value) {
    const auto v = static_cast<std::uint16_t>(value);
    std::memcpy(at, &v, 2);
}
inline void Store32(std::uint8_t* at, std::uint32_t value) { std::memcpy(at, &value, 4); }
inline void Store64(std::uint8_t* at, std::uint64_t value) { std::memcpy(at, &value, 8); }

constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// Needs at <= end: a negative distance would turn into a huge count.
inline std::size_t Left(const std::uint8_t* at, const std::uint8_t* end) { return static_cast<std::size_t>(end - at); }

// Eight bytes as four UTF-16LE units each, into 16 bytes.
inline void WidenWord(std::uint64_t word, std::uint8_t* out) {
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
    for (int k = 0; k < 4; ++k) {
        lo |= ((word >> (8 * k)) & 0xFF) << (16 * k);
        hi |= ((word >> (8 * (k + 4))) & 0xFF) << (16 * k);
    }
    Store64(out, lo);
    Store64(out + 8, hi);
}

}  // namespace

// Entries of 0 become kNoCharacter, so that a block's entries can be ORed and tested once. Byte 0
// is marked too where its entry is 0.
TDecodeTable MakeDecodeTable(const TCodeTable& table) {
    TDecodeTable marked{};
    for (std::size_t byte = 0; byte < table.size(); ++byte) {
        marked[byte] = table[byte] == 0 ? kNoCharacter : table[byte];
    }
    return marked;
}

TAdvance SingleByteToUtf16(const TDecodeTable& table, const std::uint8_t* in, const std::uint8_t* inEnd,
                           std::uint8_t* out, std::uint8_t* outEnd) {
    while (Left(in, inEnd) >= 16 && Left(out, outEnd) >= 32) {
        // Every byte of the block through the table, then one test of the
        // marks for the whole block.
        std::uint32_t marks = 0;
        for (std::size_t k = 0; k < 16; ++k) {
            const std::uint32_t entry = table[in[k]];
            marks |= entry;
            Store16(out + 2 * k, entry);
        }
        // Leaves before the pointers move: the 32 bytes just written are not counted, and the
        // caller gets the block's start.
        if ((marks & kNoCharacter) != 0) break;
        in += 16;
        out += 32;
    }
    return {in, out};
}

TAdvance Utf16ToSingleByte(const TInverseTable& inverse, const std::uint8_t* in, const std::uint8_t* inEnd,
                           std::uint8_t* out, std::uint8_t* outEnd) {
    while (Left(in, inEnd) >= 16 && Left(out, outEnd) >= 8) {
        // One entry without kFound clears it for the whole block; the low byte of an entry is the
        // output byte.
        std::uint32_t found = TInverseTable::kFound;
        for (std::size_t k = 0; k < 8; ++k) {
            const std::uint16_t entry = inverse.Entry(static_cast<char16_t>(Load16(in + 2 * k)));
            found &= entry;
            out[k] = static_cast<std::uint8_t>(entry);
        }
        if (found == 0) break;
        in += 16;
        out += 8;
    }
    return {in, out};
}

TAdvance Utf16ToUtf8(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out, std::uint8_t* outEnd) {
    // Eight units give at most 24 bytes; a three-byte unit is stored as four.
    while (Left(in, inEnd) >= 16 && Left(out, outEnd) >= 25) {
        const std::uint64_t a = Load64(in);
        const std::uint64_t b = Load64(in + 8);
        // ORs all eight units into 16 bits. As the limits are powers of two, the result is below
        // one exactly when every unit is.
        std::uint64_t any = a | b;
        any |= any >> 32;
        any |= any >> 16;
        const auto bits = static_cast<std::uint16_t>(any);
        if (bits < 0x80) {
            std::uint64_t bytes = 0;
            for (int k = 0; k < 4; ++k) {
                bytes |= ((a >> (16 * k)) & 0xFF) << (8 * k);
                bytes |= ((b >> (16 * k)) & 0xFF) << (8 * (k + 4));
            }
            Store64(out, bytes);
            out += 8;
        } else if (bits < 0x800) {
            // One or two bytes a unit: both written, the second overwritten
            // by the next unit where there is only one.
            for (std::size_t k = 0; k < 8; ++k) {
                const std::uint32_t unit = Load16(in + 2 * k);
                // The lead byte is lowest, so it is stored first: 0xE9 gives 0xA9C3, the bytes C3
                // A9.
                const std::uint32_t two = (0xC0 | (unit >> 6)) | ((0x80 | (unit & 0x3F)) << 8);
                const bool wide = unit >= 0x80;
                Store16(out, wide ? two : unit);
                out += 1 + static_cast<std::size_t>(wide);
            }
        } else {
            for (std::size_t k = 0; k < 8; ++k) {
                const std::uint32_t unit = Load16(in + 2 * k);
                const std::uint32_t two = (0xC0 | (unit >> 6)) | ((0x80 | (unit & 0x3F)) << 8);
                const std::uint32_t three =
                    (0xE0 | (unit >> 12)) | ((0x80 | ((unit >> 6) & 0x3F)) << 8) | ((0x80 | (unit & 0x3F)) << 16);
                const std::uint32_t word = unit < 0x80 ? unit : unit < 0x800 ? two : three;
                // Writes four bytes even where fewer count. After seven units of three bytes the
                // last store covers bytes 21 to 24, hence the 25 bytes of room.
                Store32(out, word);
                out += 1 + static_cast<std::size_t>(unit >= 0x80) + static_cast<std::size_t>(unit >= 0x800);
            }
        }
        in += 16;
    }
    return {in, out};
}

TAdvance Utf8ToUtf16(const std::uint8_t* in, const std::uint8_t* inEnd, std::uint8_t* out, std::uint8_t* outEnd) {
    // Up to 16 reads a round, each of at most three bytes and one unit.
    while (Left(in, inEnd) >= 48 && Left(out, outEnd) >= 32) {
        const std::uint64_t a = Load64(in);
        const std::uint64_t b = Load64(in + 8);
        if (((a | b) & kHighBits) == 0) {
            WidenWord(a, out);
            WidenWord(b, out + 16);
            in += 16;
            out += 32;
            continue;
        }
        // Sixteen reads take at most 48 bytes, so in[1] and in[2] stay within the input checked
        // above.
        for (int k = 0; k < 16; ++k) {
            const std::uint32_t lead = in[0];
            if (lead < 0x80) {
                Store16(out, lead);
                in += 1;
            } else if (lead - 0xC2 < 0x1E) {
                // C2..DF: never overlong.
                Store16(out, ((lead & 0x1F) << 6) | (in[1] & 0x3F));
                in += 2;
            } else if ((lead & 0xF0) == 0xE0) {
                const std::uint32_t unit = ((lead & 0x0F) << 12) | ((in[1] & 0x3Fu) << 6) | (in[2] & 0x3Fu);
                // Overlong, as E0 80 80 would give 0. Returns with `in` still at the lead byte and
                // the earlier reads of the round counted.
                if (unit < 0x800) return {in, out};
                Store16(out, unit);
                in += 3;
            } else {
                // Leads 80 to C1 and F0 to FF: below C2 the unsigned subtraction above wraps to a
                // large number and fails its test.
                return {in, out};
            }
            out += 2;
        }
    }
    return {in, out};
}

}  // namespace wrenfold::bulk_kernels
