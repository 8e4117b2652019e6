#include "charset/standard/whatwg.h"

#include "charset/standard/chinese.h"
#include "charset/standard/japanese.h"
#include "charset/standard/korean.h"
#include "charset/standard/multi_byte.h"
#include "charset/standard/utf32.h"

namespace wrenfold::standard {

namespace {

template <class TCodec>
std::unique_ptr<TCharReader> Reader(std::string_view name) {
    return std::make_unique<TMultiByteReader<TCodec>>(name);
}

template <class TCodec>
std::unique_ptr<TCharWriter> Writer(std::string_view name) {
    return std::make_unique<TMultiByteWriter<TCodec>>(name);
}

template <class TCodec>
constexpr TCodecFactory Factory() {
    return {&Reader<TCodec>, &Writer<TCodec>};
}

}  // namespace

constexpr TCodecFactory ShiftJisCodec = Factory<TShiftJis>();
constexpr TCodecFactory EucJpCodec = Factory<TEucJp>();
constexpr TCodecFactory Iso2022JpCodec = Factory<TIso2022Jp>();
constexpr TCodecFactory GbkCodec = Factory<TGbk>();
constexpr TCodecFactory Gb18030Codec = Factory<TGb18030>();
constexpr TCodecFactory Big5Codec = Factory<TBig5>();
constexpr TCodecFactory EucKrCodec = Factory<TEucKr>();
constexpr TCodecFactory Utf32Codec = Factory<TUtf32<TUtf32Form::Marked>>();
constexpr TCodecFactory Utf32LeCodec = Factory<TUtf32<TUtf32Form::Little>>();
constexpr TCodecFactory Utf32BeCodec = Factory<TUtf32<TUtf32Form::Big>>();

std::unique_ptr<TCharReader> NewShiftJisReader() { return Reader<TShiftJis>("shift_jis"); }
std::unique_ptr<TCharWriter> NewShiftJisWriter() { return Writer<TShiftJis>("shift_jis"); }
std::unique_ptr<TCharReader> NewEucJpReader() { return Reader<TEucJp>("euc-jp"); }
std::unique_ptr<TCharWriter> NewEucJpWriter() { return Writer<TEucJp>("euc-jp"); }
std::unique_ptr<TCharReader> NewIso2022JpReader() { return Reader<TIso2022Jp>("iso-2022-jp"); }
std::unique_ptr<TCharWriter> NewIso2022JpWriter() { return Writer<TIso2022Jp>("iso-2022-jp"); }
std::unique_ptr<TCharReader> NewGbkReader() { return Reader<TGbk>("gbk"); }
std::unique_ptr<TCharWriter> NewGbkWriter() { return Writer<TGbk>("gbk"); }
std::unique_ptr<TCharReader> NewGb18030Reader() { return Reader<TGb18030>("gb18030"); }
std::unique_ptr<TCharWriter> NewGb18030Writer() { return Writer<TGb18030>("gb18030"); }
std::unique_ptr<TCharReader> NewBig5Reader() { return Reader<TBig5>("big5"); }
std::unique_ptr<TCharWriter> NewBig5Writer() { return Writer<TBig5>("big5"); }
std::unique_ptr<TCharReader> NewEucKrReader() { return Reader<TEucKr>("euc-kr"); }
std::unique_ptr<TCharWriter> NewEucKrWriter() { return Writer<TEucKr>("euc-kr"); }
std::unique_ptr<TCharReader> NewUtf32Reader() { return Reader<TUtf32<TUtf32Form::Marked>>("utf-32"); }
std::unique_ptr<TCharWriter> NewUtf32Writer() { return Writer<TUtf32<TUtf32Form::Marked>>("utf-32"); }
std::unique_ptr<TCharReader> NewUtf32LeReader() { return Reader<TUtf32<TUtf32Form::Little>>("utf-32le"); }
std::unique_ptr<TCharWriter> NewUtf32LeWriter() { return Writer<TUtf32<TUtf32Form::Little>>("utf-32le"); }
std::unique_ptr<TCharReader> NewUtf32BeReader() { return Reader<TUtf32<TUtf32Form::Big>>("utf-32be"); }
std::unique_ptr<TCharWriter> NewUtf32BeWriter() { return Writer<TUtf32<TUtf32Form::Big>>("utf-32be"); }

}  // namespace wrenfold::standard
