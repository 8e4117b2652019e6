#pragma once

// A code table compared byte by byte with a peer decoder (glibc iconv, Wine's
// MultiByteToWideChar). Where a table departs from its peer on purpose, the
// departure is listed with the value the table must hold and why. Every other
// byte must read as the peer reads it, and every listed byte must really read
// otherwise in the peer, so that neither a wrong entry nor a stale list can
// hide.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "charset/tables/code_tables.h"

namespace wrenfold::testing_support {

struct IntendedDifference {
    std::uint8_t Byte;
    std::uint16_t Expected;  // 0: the byte has no character
    const char* Why;
};

using IntendedDifferences = std::vector<IntendedDifference>;

// Bytes first to last, each read as its own value.
IntendedDifferences OwnValues(std::uint8_t first, std::uint8_t last, const char* why);
IntendedDifferences Joined(std::initializer_list<IntendedDifferences> parts);

// A code unit, or nothing where the peer rejects the byte.
using PeerReading = std::optional<std::uint16_t>;
using PeerDecoder = std::function<PeerReading(std::uint8_t)>;

struct TableVsPeerCase {
    const char* Name;  // also the test's name
    const TCodeTable* Table;
    std::string Peer;  // the peer's name for the charset
    IntendedDifferences Intended;
};

void PrintTo(const TableVsPeerCase& c, std::ostream* os);

// Adds a GoogleTest failure for every byte that breaks the rule above, and
// for a list that names a byte twice.
void ExpectTableMatchesPeer(const TableVsPeerCase& c, const PeerDecoder& peer);

}  // namespace wrenfold::testing_support
