#pragma once

// The reader and writer classes driven one code unit at a time, as
// wrenfold-conv drives them: the reference that the bulk path is held to by
// the tests, the fuzz targets and the benchmark's check. AtEnd before every
// ReadChar; a read that raises is a failure at the offset where it began
// (going on after it with `keepGoing`, unless it consumed nothing); a 0
// from a reader whose 0 is no unit (ReaderZeroIsNoUnit) passed over; a unit
// that CanEncode refuses while character references are off a failure; the
// writer flushed once at the end. The bulk path keeps a loop of its own.

#include <string>
#include <string_view>
#include <vector>

#include "base/stream.h"
#include "charset/bulk.h"
#include "charset/charrw.h"

namespace wrenfold::reference {

// Reads `input` from its position through `reader` (attached to it) into
// `writer` (attached to the caller's output); the failures in input order.
std::vector<TConversionFailure> DriveClasses(TCharReader& reader, TCharWriter& writer, TMemoryStream& input,
                                             bool keepGoing);

struct TClassesOutcome {
    // False where either name is not a registered charset.
    bool Known = false;
    std::string Output;
    std::vector<TConversionFailure> Failures;
};

// The whole of `input` from the charset `from` to `to`.
TClassesOutcome ConvertThroughClasses(std::string_view from, std::string_view to, std::string_view input, bool charRefs,
                                      bool keepGoing);

}  // namespace wrenfold::reference
