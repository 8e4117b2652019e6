#pragma once

// The web's multi-byte encodings and UTF-32 in the standard family, one
// reader and one writer factory each, for the registration list: each
// object is named by the encoding's name as the list keys it (the WHATWG
// Encoding Standard's name in lower case, "utf-32", "utf-32le" and
// "utf-32be"), reads and writes UTF-16 code units (a code point above
// U+FFFF as a surrogate pair) and refuses what it cannot read with
// EMalformed, having taken the refused bytes and given back those the
// decoder reads again. Their steps also run over whole buffers
// (multi_byte.h: DecodeBuffer, EncodeBuffer with the codec classes of
// japanese.h, chinese.h, korean.h and utf32.h). The factories make the same
// objects for the registration list's rows, named by the row's key.

#include <memory>

#include "charset/charrw.h"
#include "charset/codec_factory.h"

namespace wrenfold::standard {

std::unique_ptr<TCharReader> NewShiftJisReader();
std::unique_ptr<TCharWriter> NewShiftJisWriter();
std::unique_ptr<TCharReader> NewEucJpReader();
std::unique_ptr<TCharWriter> NewEucJpWriter();
// The writer ends its output in ASCII at Flush.
std::unique_ptr<TCharReader> NewIso2022JpReader();
std::unique_ptr<TCharWriter> NewIso2022JpWriter();
std::unique_ptr<TCharReader> NewGbkReader();
std::unique_ptr<TCharWriter> NewGbkWriter();
std::unique_ptr<TCharReader> NewGb18030Reader();
std::unique_ptr<TCharWriter> NewGb18030Writer();
std::unique_ptr<TCharReader> NewBig5Reader();
std::unique_ptr<TCharWriter> NewBig5Writer();
std::unique_ptr<TCharReader> NewEucKrReader();
std::unique_ptr<TCharWriter> NewEucKrWriter();
std::unique_ptr<TCharReader> NewUtf32Reader();
std::unique_ptr<TCharWriter> NewUtf32Writer();
std::unique_ptr<TCharReader> NewUtf32LeReader();
std::unique_ptr<TCharWriter> NewUtf32LeWriter();
std::unique_ptr<TCharReader> NewUtf32BeReader();
std::unique_ptr<TCharWriter> NewUtf32BeWriter();

extern const TCodecFactory ShiftJisCodec;
extern const TCodecFactory EucJpCodec;
extern const TCodecFactory Iso2022JpCodec;
extern const TCodecFactory GbkCodec;
extern const TCodecFactory Gb18030Codec;
extern const TCodecFactory Big5Codec;
extern const TCodecFactory EucKrCodec;
extern const TCodecFactory Utf32Codec;
extern const TCodecFactory Utf32LeCodec;
extern const TCodecFactory Utf32BeCodec;

}  // namespace wrenfold::standard
