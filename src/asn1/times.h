#pragma once

// UTCTime and GeneralizedTime as ISO 8601 text.

#include <cstdint>
#include <span>
#include <string>

namespace wrenfold::asn1 {

// UTCTime: YYMMDDhhmm[ss] and Z or +hhmm/-hhmm, its year read as RFC 5280
// reads it (50 to 99 are 1950 to 1999). GeneralizedTime:
// YYYYMMDDhh[mm[ss[.f...]]] and Z, an offset or nothing (local time).
// False, `out` unspecified, when the text is neither.
bool DecodeTime(bool utc, std::span<const std::uint8_t> in, std::string& out);

}  // namespace wrenfold::asn1
