/*
 * Checks a 256-entry code table against a decoder passed in as a function, and builds the lists of
 * bytes where the two may differ. The check first indexes the list by byte, then visits all 256
 * bytes: a listed one is held to its listed value, any other to the peer's reading. Failures are
 * recorded without stopping, so one run reports every mismatch.
 */
#include "code_table_peer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

namespace wrenfold::testing_support {

namespace {

std::string Byte(std::uint8_t b) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", b);
    return text;
}

std::string CodeUnit(std::uint16_t unit) {
    char text[12];
    std::snprintf(text, sizeof text, "U+%04X", unit);
    return text;
}

std::string TableReading(std::uint16_t value) { return value == 0 ? "no character" : CodeUnit(value); }

// Tests whether a reading is present, not its value, so a peer's U+0000 prints as "U+0000" and not
// as "rejected".
std::string Reading(const PeerReading& reading) { return reading ? CodeUnit(*reading) : "rejected"; }

// A table value of 0 says "no character", which agrees with a peer that
// rejects the byte and with nothing else (not even a peer's U+0000).
bool Agrees(std::uint16_t value, const PeerReading& reading) {
    // An empty optional never equals a value, so a nonzero entry disagrees with a peer that
    // rejects the byte.
    return value == 0 ? !reading.has_value() : reading == value;
}

}  // namespace

// Only the pointer why is stored, so the text must outlive the list; a string literal does.
IntendedDifferences OwnValues(std::uint8_t first, std::uint8_t last, const char* why) {
    IntendedDifferences out;
    // The counter is wider than a byte, or a last of 0xFF would never end the loop.
    for (unsigned b = first; b <= last; ++b)
        out.push_back({static_cast<std::uint8_t>(b), static_cast<std::uint16_t>(b), why});
    return out;
}

// Duplicates are kept; ExpectTableMatchesPeer reports them.
IntendedDifferences Joined(std::initializer_list<IntendedDifferences> parts) {
    IntendedDifferences out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

void PrintTo(const TableVsPeerCase& c, std::ostream* os) {
    *os << c.Name << ": bytes 0x00-0xFF against " << c.Peer << ", " << c.Intended.size()
        << " intended differences from " << (c.Intended.empty() ? "none" : Byte(c.Intended.front().Byte));
}

void ExpectTableMatchesPeer(const TableVsPeerCase& c, const PeerDecoder& peer) {
    std::array<const IntendedDifference*, 256> listed{};
    for (const auto& d : c.Intended) {
        EXPECT_EQ(listed[d.Byte], nullptr) << c.Name << ": " << Byte(d.Byte) << " is listed twice";
        // For a byte listed twice the later entry is the one checked.
        listed[d.Byte] = &d;
    }
    for (unsigned b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const std::uint16_t value = (*c.Table)[b];
        const PeerReading reading = peer(byte);
        if (const IntendedDifference* d = listed[b]) {
            EXPECT_EQ(value, d->Expected) << c.Name << " byte " << Byte(byte) << ": table has " << TableReading(value)
                                          << ", intended " << TableReading(d->Expected) << " (" << d->Why << ")";
            // Compares the peer with the listed value, not the table's, so a stale entry is
            // reported even when the table is wrong too.
            EXPECT_FALSE(Agrees(d->Expected, reading))
                << c.Name << " byte " << Byte(byte) << " is listed as a difference (" << d->Why << "), but " << c.Peer
                << " reads it as " << Reading(reading) << " too";
        } else {
            EXPECT_TRUE(Agrees(value, reading))
                << c.Name << " byte " << Byte(byte) << ": table has " << TableReading(value) << ", " << c.Peer
                << " reads " << Reading(reading);
        }
    }
}

}  // namespace wrenfold::testing_support
