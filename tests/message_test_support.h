#pragma once

// What the message reader's tests share: every event of a reading as one
// line of text, so that a case states what it expects as a literal.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mime/message/events.h"
#include "mime/message/reader.h"

namespace wrenfold::testing_support {

// Bytes as the event lines show them: printable ASCII as it is, "\" and
// every other byte as \xNN; with `text`, bytes from 0x80 up as they are
// and \xnn in lower case, as Python's side of the comparison writes them.
std::string Escaped(std::string_view bytes, bool text = false);

// zlib's CRC-32, as Python's zlib.crc32 gives it.
std::uint32_t Crc32(std::uint32_t crc, std::string_view bytes);

// Every event of reading `input` fed in pieces of `piece` bytes (0: one
// piece), leaves' bodies as `wanted`, one line each:
//   message 1 @0 [from=ENVELOPE]
//   field NUMBER NAME: VALUE
//   part NUMBER TYPE [charset=C] [encoding=E] [disposition=D] [filename=F]
//   body|preamble|epilogue NUMBER BYTES      (the pieces of one joined)
//   end NUMBER @OFFSET [size=N] [parts=N]
//   fault @OFFSET NUMBER: MESSAGE            (with [body OFFSET] in a text)
//   message end @OFFSET
std::string EventLog(std::string_view input, const mime::TReaderOptions& options = {},
                     mime::TBodyWanted wanted = mime::TBodyWanted::Bytes, std::size_t piece = 0);

// The lines of EventLog that begin with `kind` ("part", "fault", ...).
std::string EventLines(std::string_view log, std::string_view kind);

}  // namespace wrenfold::testing_support
