#include "charset/bulk.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "base/exception.h"
#include "charset/bulk/dispatch.h"
#include "charset/bulk/kernels/single_byte/inverse_table.h"
#include "charset/bulk/system/pair_loop.h"
#include "charset/bulk/standard/standard_run.h"
#include "charset/bulk/system/steps.h"
#include "charset/bulk/kernels/utf7_read/utf7_read.h"
#include "charset/bulk/kernels/utf7_write/utf7_write.h"
#include "charset/bulk/system/utf7_read.h"
#include "charset/bulk/system/utf7_write.h"
#include "charset/charrw.h"
#include "charset/registry.h"
#include "charset/single_byte.h"
#include "charset/standard.h"
#include "charset/standard/codec.h"
#include "charset/utf7.h"
#include "charset/utf7_steps.h"
#include "charset/utf8.h"
#include "charset/widestring.h"

namespace wrenfold {

namespace {

using bulk_loops::EncodeFailure;
using bulk_loops::RunReads;
using bulk_loops::RunUtf7Reads;
using bulk_loops::RunUtf7Writes;
using bulk_loops::TInputState;
using bulk_loops::TSingleByteDecoder;
using bulk_loops::TSingleByteEncoder;
using bulk_loops::TUtf7Encoder;
using bulk_loops::TUtf8Decoder;
using bulk_loops::TUtf8Encoder;
using bulk_loops::TWidestringDecoder;
using bulk_loops::TWidestringEncoder;

// The codec classes whose steps the loops take, and any other class, which
// runs through its objects.
enum class TCodecKind : std::uint8_t { SingleByte, Utf8, Widestring, Utf7, OtherClass };

// A stream that appends what is written to a text; reads deliver nothing.
class TAppendStream : public TStream {
public:
    explicit TAppendStream(std::string& sink) : Sink_(sink) {}
    std::int32_t Read(void* /*buffer*/, std::int32_t /*count*/) override { return 0; }
    std::int32_t Write(const void* buffer, std::int32_t count) override {
        if (count <= 0) return 0;
        Sink_.append(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
        return count;
    }
    std::int32_t Seek(std::int32_t /*offset*/, TSeekOrigin /*origin*/) override {
        return static_cast<std::int32_t>(std::min<std::size_t>(Sink_.size(), INT32_MAX));
    }

private:
    std::string& Sink_;
};

TCodecKind KindOf(const TCharRWBase& codec) {
    switch (codec.Kind()) {
    case TCharRWKind::SingleByte: return TCodecKind::SingleByte;
    case TCharRWKind::Utf8: return TCodecKind::Utf8;
    case TCharRWKind::Widestring: return TCodecKind::Widestring;
    case TCharRWKind::Utf7: return TCodecKind::Utf7;
    default: return TCodecKind::OtherClass;
    }
}

// The lowest of 0 and 1 from which the table reads every byte up to 0x7F
// as itself; 0x80 when it does not.
std::uint8_t AsciiFloorOf(const TCodeTable& table) {
    for (std::size_t byte = 1; byte < 0x80; ++byte) {
        if (table[byte] != byte) return 0x80;
    }
    return 1;  // byte 0 has no character in any table
}

}  // namespace

namespace {

// The UTF-7 tables depend on nothing but the alphabet: made once for the
// process (20 KB that every converter would otherwise fill again).
const bulk_utf7::TBase64Values& SharedUtf7Values() {
    static const bulk_utf7::TBase64Values values = [] {
        bulk_utf7::TBase64Values made;
        made.Fill();
        return made;
    }();
    return values;
}

}  // namespace

// --- The converter ---------------------------------------------------------------

class TBulkConverter::TImpl {
public:
    using TRun = TBulkStep (*)(TImpl&, std::span<const std::uint8_t>, std::span<std::uint8_t>, bool);

    TImpl(std::unique_ptr<TCharReader> reader, std::unique_ptr<TCharWriter> writer)
        : ReaderPrototype_(std::move(reader)), Writer_(std::move(writer)) {
        ReaderKind_ = KindOf(*ReaderPrototype_);
        WriterKind_ = KindOf(*Writer_);
        if (ReaderKind_ == TCodecKind::OtherClass || WriterKind_ == TCodecKind::OtherClass) {
            ReaderKind_ = WriterKind_ = TCodecKind::OtherClass;
            Run_ = &RunClasses;
            Writer_->AttachStream(&Spill_, false);
            // Two standard objects pass whole code points, so that a pair
            // is checked and reported as one.
            StandardWriter_ = dynamic_cast<standard::TStandardWriter*>(Writer_.get());
            if (dynamic_cast<const standard::TStandardReader*>(ReaderPrototype_.get()) == nullptr) {
                StandardWriter_ = nullptr;
            }
            if (Standard_.Pick(*ReaderPrototype_, *Writer_, *Kernels_)) {
                Run_ = &RunStandard;
                StandardLoop_ = true;
            }
        } else {
            Run_ = PickRun(ReaderKind_, WriterKind_);
        }
        if (ReaderKind_ == TCodecKind::SingleByte) {
            Table_ = static_cast<const T8bitReader&>(*ReaderPrototype_).Table();
            SingleByteDecoder_.Table = &Table_;
            MarkedTable_ = bulk_kernels::MakeDecodeTable(Table_);
            SingleByteDecoder_.Marked = &MarkedTable_;
            SingleByteDecoder_.AsciiFloor = AsciiFloorOf(Table_);
        }
        if (WriterKind_ == TCodecKind::SingleByte) {
            Inverse_ = std::make_unique<TInverseTable>(static_cast<const T8bitWriter&>(*Writer_).ReverseIndex());
            SingleByteEncoder_.Inverse = Inverse_.get();
            SingleByteEncoder_.AsciiFloor = Inverse_->AsciiFloor();
        }
        if (WriterKind_ == TCodecKind::Utf7) Utf7Pairs_ = &bulk_utf7::SharedBase64Pairs();
        if (ReaderKind_ == TCodecKind::Utf7) Utf7Values_ = &SharedUtf7Values();
        // The standard UTF-7 reader keeps U+0000 and always gives a unit.
        ZeroIsNoUnit_ = dynamic_cast<const standard::TStandardReader*>(ReaderPrototype_.get()) == nullptr &&
                        ReaderZeroIsNoUnit(ReaderPrototype_->Name());
        BeginInput();
    }

    ~TImpl() {
        Reader_.reset();
        Writer_->AttachStream(nullptr, false);
    }

    bool UseCharRefs() const { return Writer_->UseCharRefs(); }
    void SetUseCharRefs(bool useCharRefs) {
        Writer_->SetUseCharRefs(useCharRefs);
        SingleByteEncoder_.CharRefs = useCharRefs;
    }

    void BeginInput() {
        Input_ = TInputState{};
        Input_.FailuresReturned = FailuresReturned_;
        if (StandardLoop_) Standard_.BeginInput();
        if (ReaderKind_ == TCodecKind::OtherClass) {
            Reader_ = ReaderPrototype_->CloneReader();
            StandardReader_ =
                StandardWriter_ == nullptr ? nullptr : static_cast<standard::TStandardReader*>(Reader_.get());
            Held_ = std::make_unique<TMemoryStream>();
            Reader_->AttachStream(Held_.get(), false);
            // A standard reader is fed as the input comes.
            HeldStarted_ = StandardReader_ != nullptr;
            HeldBase_ = 0;
            ReaderStopped_ = false;
            StuckAt_ = -1;
        }
    }

    TBulkStep Convert(std::span<const std::uint8_t> input, std::span<std::uint8_t> output, bool last) {
        TBulkStep total;
        for (;;) {
            const TBulkStep step = Run_(*this, input.subspan(total.Consumed), output.subspan(total.Produced), last);
            total.Consumed += step.Consumed;
            total.Produced += step.Produced;
            total.Status = step.Status;
            if (step.Status != TBulkStatus::Failed) return total;
            // The loops that do not pass over failures themselves.
            TFailureCounts& counts = Input_.Counts;
            const bool returned =
                static_cast<std::uint64_t>(counts.Undecodable + counts.Unencodable) < Input_.FailuresReturned;
            ++(Input_.Failure.Kind == TConversionFailure::TKind::Undecodable ? counts.Undecodable : counts.Unencodable);
            if (returned) return total;
        }
    }

    void SetFailuresReturned(std::uint64_t returned) {
        FailuresReturned_ = returned;
        Input_.FailuresReturned = returned;
    }
    TFailureCounts FailureCounts() const { return Input_.Counts; }

    const TConversionFailure& Failure() const { return Input_.Failure; }
    std::int64_t InputOffset() const { return Input_.Offset; }

    std::size_t Flush(std::span<std::uint8_t> output) {
        if (StandardLoop_) return Standard_.Close(output);
        if (WriterKind_ == TCodecKind::Utf7) return FlushUtf7(Utf7Encoder_.State, output.data());
        if (WriterKind_ != TCodecKind::OtherClass) return 0;
        Writer_->Flush();
        return Drain(output.data(), output.size());
    }

private:
    template <TCodecKind Kind>
    const auto& Decoder() const {
        if constexpr (Kind == TCodecKind::SingleByte) return SingleByteDecoder_;
        if constexpr (Kind == TCodecKind::Utf8) return Utf8Decoder_;
        if constexpr (Kind == TCodecKind::Widestring) return WidestringDecoder_;
    }
    template <TCodecKind Kind>
    auto& Encoder() {
        if constexpr (Kind == TCodecKind::SingleByte) return SingleByteEncoder_;
        if constexpr (Kind == TCodecKind::Utf8) return Utf8Encoder_;
        if constexpr (Kind == TCodecKind::Widestring) return WidestringEncoder_;
        if constexpr (Kind == TCodecKind::Utf7) return Utf7Encoder_;
    }

    template <TCodecKind From, TCodecKind To>
    static TBulkStep RunPair(TImpl& self, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                             bool last) {
        if constexpr (From == TCodecKind::Utf7) {
            return RunUtf7Reads(self.Input_, *self.Kernels_, *self.Utf7Values_, self.Encoder<To>(), input, output,
                                last);
        } else if constexpr (From == TCodecKind::Widestring && To == TCodecKind::Utf7) {
            return RunUtf7Writes(self.Input_, *self.Kernels_, self.Utf7Encoder_, *self.Utf7Pairs_, input, output, last);
        } else {
            return RunReads(self.Input_, *self.Kernels_, self.Decoder<From>(), self.Encoder<To>(), input, output, last);
        }
    }

    template <TCodecKind From>
    static TRun PickTo(TCodecKind to) {
        switch (to) {
        case TCodecKind::SingleByte: return &RunPair<From, TCodecKind::SingleByte>;
        case TCodecKind::Utf8: return &RunPair<From, TCodecKind::Utf8>;
        case TCodecKind::Widestring: return &RunPair<From, TCodecKind::Widestring>;
        default: return &RunPair<From, TCodecKind::Utf7>;
        }
    }

    static TRun PickRun(TCodecKind from, TCodecKind to) {
        switch (from) {
        case TCodecKind::SingleByte: return PickTo<TCodecKind::SingleByte>(to);
        case TCodecKind::Utf8: return PickTo<TCodecKind::Utf8>(to);
        case TCodecKind::Widestring: return PickTo<TCodecKind::Widestring>(to);
        default: return PickTo<TCodecKind::Utf7>(to);
        }
    }

    // The classes themselves, for a codec of another class: the input is
    // held until its end (a standard reader's only as far as it reads),
    // then read through a fresh reader, and the writer's bytes pass through
    // a spill that the output drains.
    static TBulkStep RunClasses(TImpl& self, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                                bool last) {
        TBulkStep result;
        // A standard reader takes at most this many bytes for one code point
        // and the look-ahead after it, so it never meets an end that is only
        // the end of a piece.
        constexpr std::int32_t kStandardReach = 16;
        const bool streaming = self.StandardReader_ != nullptr;
        if (streaming && self.Held_->Position() > (1 << 20)) self.DropReadHeld();
        if (!input.empty()) {
            const std::int32_t position = self.Held_->Position();
            self.Held_->Seek(0, TSeekOrigin::End);
            self.Held_->Write(input.data(), static_cast<std::int32_t>(input.size()));
            self.Held_->SetPosition(position);
            self.Input_.Offset += static_cast<std::int64_t>(input.size());
        }
        result.Consumed = input.size();
        std::uint8_t* const out = output.data();
        result.Produced = self.Drain(out, output.size());
        if (self.SpillNext_ < self.SpillText_.size()) {
            result.Status = TBulkStatus::OutputFull;
            return result;
        }
        if (!last && !streaming) return result;
        if (!self.HeldStarted_) {
            self.Held_->SetPosition(0);
            self.HeldStarted_ = true;
        }
        auto enoughHeld = [&]() { return last || self.Held_->Size() - self.Held_->Position() >= kStandardReach; };
        while (!self.ReaderStopped_ && enoughHeld() && !self.Reader_->AtEnd()) {
            const std::int64_t offset = self.HeldBase_ + self.Held_->Position();
            char32_t unit = 0;
            if (!self.ReadOne(offset, unit)) {
                if (self.ReaderStopped_) break;
                result.Status = TBulkStatus::Failed;
                return result;
            }
            if (unit == 0 && self.ZeroIsNoUnit_) continue;
            if (!self.WriteOne(offset, unit)) {
                result.Status = TBulkStatus::Failed;
                return result;
            }
            result.Produced += self.Drain(out + result.Produced, output.size() - result.Produced);
            if (self.SpillNext_ < self.SpillText_.size()) {
                result.Status = TBulkStatus::OutputFull;
                return result;
            }
        }
        return result;
    }

    // One unit (a standard reader's: one code point) of the classes' path;
    // false with the failure set when the reader refuses the bytes, or with
    // ReaderStopped_ set when it would refuse the same place for ever.
    bool ReadOne(std::int64_t offset, char32_t& unit) {
        try {
            unit = StandardReader_ != nullptr ? StandardReader_->ReadPoint() : Reader_->ReadChar();
            return true;
        } catch (const Exception& e) {
            const std::int64_t at = offset - HeldBase_;
            // A refusal may take no byte and still move the reader on (a
            // UTF-7 run whose bits left over show at the byte that ends
            // it, which is read next); only a second one at the same place
            // would come back for ever.
            if (Held_->Position() == at) {
                if (StuckAt_ == offset) {
                    ReaderStopped_ = true;
                    return false;
                }
                StuckAt_ = offset;
            }
            TConversionFailure& failure = Input_.Failure;
            failure = TConversionFailure{};
            failure.Offset = offset;
            failure.Message = e.Message();
            if (at < Held_->Size()) failure.Byte = Held_->Data()[static_cast<std::size_t>(at)];
            return false;
        }
    }

    // False with the failure set when the writer cannot encode the unit.
    bool WriteOne(std::int64_t offset, char32_t unit) {
        standard::TStandardWriter* const points = StandardWriter_;
        const bool encodable =
            points != nullptr ? points->CanEncodePoint(unit) : Writer_->CanEncode(static_cast<char16_t>(unit));
        if (!Writer_->UseCharRefs() && !encodable) {
            Input_.Failure = EncodeFailure(offset, unit);
            return false;
        }
        if (points != nullptr) {
            points->WritePoint(unit);
        } else {
            Writer_->WriteChar(static_cast<char16_t>(unit));
        }
        return true;
    }

    // A pair of standard charsets with a loop of its own.
    static TBulkStep RunStandard(TImpl& self, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                                 bool last) {
        return self.Standard_.Run(self.Input_, self.Writer_->UseCharRefs(), input, output, last);
    }

    // The bytes a streaming reader has read are let go, so that memory stays
    // the same whatever the size of the input.
    void DropReadHeld() {
        const std::int32_t position = Held_->Position();
        auto rest = std::make_unique<TMemoryStream>();
        rest->Write(Held_->Data().data() + position, Held_->Size() - position);
        rest->SetPosition(0);
        HeldBase_ += position;
        Reader_->AttachStream(rest.get(), false);
        Held_ = std::move(rest);
    }

    // What the spill holds, as far as `room` allows; the bytes moved.
    std::size_t Drain(std::uint8_t* out, std::size_t room) {
        const std::size_t n = std::min(room, SpillText_.size() - SpillNext_);
        std::memcpy(out, SpillText_.data() + SpillNext_, n);
        SpillNext_ += n;
        if (SpillNext_ == SpillText_.size()) {
            SpillText_.clear();
            SpillNext_ = 0;
        }
        return n;
    }

    std::unique_ptr<TCharReader> ReaderPrototype_;
    std::unique_ptr<TCharWriter> Writer_;
    TCodecKind ReaderKind_ = TCodecKind::OtherClass;
    TCodecKind WriterKind_ = TCodecKind::OtherClass;
    TRun Run_ = nullptr;
    // The kernels' forms, as chosen when the converter was made.
    const bulk_dispatch::TKernels* Kernels_ = &bulk_dispatch::ActiveKernels();
    std::uint64_t FailuresReturned_ = std::numeric_limits<std::uint64_t>::max();
    bool ZeroIsNoUnit_ = false;

    TInputState Input_;

    TCodeTable Table_{};
    bulk_kernels::TDecodeTable MarkedTable_{};
    TSingleByteDecoder SingleByteDecoder_;
    TUtf8Decoder Utf8Decoder_;
    TWidestringDecoder WidestringDecoder_;
    std::unique_ptr<TInverseTable> Inverse_;
    TSingleByteEncoder SingleByteEncoder_;
    TUtf8Encoder Utf8Encoder_;
    TWidestringEncoder WidestringEncoder_;
    const bulk_utf7::TBase64Values* Utf7Values_ = nullptr;
    TUtf7Encoder Utf7Encoder_;
    const bulk_utf7::TBase64Pairs* Utf7Pairs_ = nullptr;

    // The classes' path.
    std::unique_ptr<TCharReader> Reader_;
    standard::TStandardReader* StandardReader_ = nullptr;
    standard::TStandardWriter* StandardWriter_ = nullptr;
    std::unique_ptr<TMemoryStream> Held_;
    bool HeldStarted_ = false;
    std::int64_t HeldBase_ = 0;
    bool ReaderStopped_ = false;
    // Where the last refusal that took no byte was.
    std::int64_t StuckAt_ = -1;
    std::string SpillText_;
    std::size_t SpillNext_ = 0;
    TAppendStream Spill_{SpillText_};

    // A pair of standard charsets with a loop of its own.
    bulk_standard::TStandardRun Standard_;
    bool StandardLoop_ = false;
};

std::string FailureText(const TConversionFailure& failure, std::string_view fromKey) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (failure.Kind == TConversionFailure::TKind::Unencodable) {
        std::string text = "cannot encode U+";
        const int top = failure.Unit > 0xFFFFF ? 20 : failure.Unit > 0xFFFF ? 16 : 12;
        for (int shift = top; shift >= 0; shift -= 4) text += kDigits[(failure.Unit >> shift) & 0x0F];
        return text;
    }
    if (!failure.Message.empty()) return failure.Message;
    std::string text = "byte 0x";
    text += kDigits[failure.Byte >> 4];
    text += kDigits[failure.Byte & 0x0F];
    text += " has no character in ";
    text.append(fromKey);
    return text;
}

TBulkConverter::TBulkConverter(std::unique_ptr<TImpl> impl) : Impl_(std::move(impl)) {}
TBulkConverter::~TBulkConverter() = default;

std::unique_ptr<TBulkConverter> TBulkConverter::Create(std::string_view from, std::string_view to,
                                                       TCharsetFamily family) {
    // A null converter or an empty result would be too easy to take for a
    // conversion of nothing.
    if (CharReaders == nullptr || CharWriters == nullptr) {
        throw Exception("wrenfold bulk conversion: the library is not initialized; call wrenfold::Initialize() first");
    }
    std::unique_ptr<TCharReader> reader = NewFamilyReader(family, from);
    std::unique_ptr<TCharWriter> writer = NewFamilyWriter(family, to);
    const bool standard = family == TCharsetFamily::Standard;
    for (const auto& [name, known] : {std::pair{from, reader != nullptr}, std::pair{to, writer != nullptr}}) {
        if (!known) {
            throw Exception("wrenfold bulk conversion: '" + std::string(name) + "' is not a " +
                            (standard ? "standard" : "registered") + " charset (the keys are in " +
                            (standard ? "wrenfold::StandardCharsetKeys()" : "wrenfold::CharReaders") +
                            "; wrenfold::ResolveCharsetName takes aliases)");
        }
    }
    return std::unique_ptr<TBulkConverter>(
        new TBulkConverter(std::make_unique<TImpl>(std::move(reader), std::move(writer))));
}

bool TBulkConverter::UseCharRefs() const { return Impl_->UseCharRefs(); }
void TBulkConverter::SetUseCharRefs(bool useCharRefs) { Impl_->SetUseCharRefs(useCharRefs); }
void TBulkConverter::BeginInput() { Impl_->BeginInput(); }

TBulkStep TBulkConverter::Convert(std::span<const std::uint8_t> input, std::span<std::uint8_t> output, bool last) {
    return Impl_->Convert(input, output, last);
}

const TConversionFailure& TBulkConverter::Failure() const { return Impl_->Failure(); }
void TBulkConverter::SetFailuresReturned(std::uint64_t returned) { Impl_->SetFailuresReturned(returned); }
TFailureCounts TBulkConverter::FailureCounts() const { return Impl_->FailureCounts(); }
std::int64_t TBulkConverter::InputOffset() const { return Impl_->InputOffset(); }
std::size_t TBulkConverter::Flush(std::span<std::uint8_t> output) { return Impl_->Flush(output); }

bool TBulkConverter::ConvertStream(TStream& input, TStream& output, const TFailureHandler& onFailure) {
    constexpr std::size_t kBlock = 64 * 1024;
    // Not cleared first: only what a read or a conversion wrote is used.
    const auto in = std::make_unique_for_overwrite<std::uint8_t[]>(kBlock);
    const auto out = std::make_unique_for_overwrite<std::uint8_t[]>(2 * kBlock);
    BeginInput();
    bool last = false;
    while (!last) {
        // A stream that reports more than it was asked for has still given
        // only what was asked for.
        const std::int32_t got =
            std::min(input.Read(in.get(), static_cast<std::int32_t>(kBlock)), static_cast<std::int32_t>(kBlock));
        last = got <= 0;
        std::span<const std::uint8_t> rest(in.get(), last ? 0 : static_cast<std::size_t>(got));
        for (;;) {
            const TBulkStep step = Convert(rest, std::span<std::uint8_t>(out.get(), 2 * kBlock), last);
            // An output that takes less than it is given has failed, and
            // converting on would only lose more.
            const auto produced = static_cast<std::int32_t>(step.Produced);
            if (produced > 0 && output.Write(out.get(), produced) < produced) return false;
            rest = rest.subspan(step.Consumed);
            if (step.Status == TBulkStatus::Failed) {
                if (!onFailure(Failure())) return false;
                continue;
            }
            if (step.Status == TBulkStatus::Done) break;
        }
    }
    return true;
}

TBulkResult ConvertBuffer(std::string_view from, std::string_view to, std::span<const std::uint8_t> input,
                          const TBulkOptions& options) {
    const std::unique_ptr<TBulkConverter> converter = TBulkConverter::Create(from, to, options.Family);
    converter->SetUseCharRefs(options.UseCharRefs);
    return ConvertBuffer(*converter, input, options.KeepGoing);
}

TBulkResult ConvertBuffer(TBulkConverter& converter, std::span<const std::uint8_t> input, bool keepGoing) {
    TBulkResult result;
    result.Known = true;
    converter.BeginInput();
    // Room for the usual growth of the pair's widest case, grown when short.
    std::string& out = result.Output;
    out.resize(2 * input.size() + TBulkConverter::kMinOutput);
    std::size_t produced = 0;
    auto room = [&]() {
        if (out.size() - produced < TBulkConverter::kMinOutput) out.resize(2 * out.size());
        return std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(out.data()) + produced, out.size() - produced);
    };
    std::span<const std::uint8_t> rest = input;
    for (;;) {
        const TBulkStep step = converter.Convert(rest, room(), true);
        produced += step.Produced;
        rest = rest.subspan(step.Consumed);
        if (step.Status == TBulkStatus::Failed) {
            result.Failures.push_back(converter.Failure());
            if (!keepGoing) break;
            continue;
        }
        if (step.Status == TBulkStatus::Done) break;
    }
    produced += converter.Flush(room());
    out.resize(produced);
    return result;
}

TBulkResult ConvertBuffer(std::string_view from, std::string_view to, std::string_view input,
                          const TBulkOptions& options) {
    return ConvertBuffer(
        from, to, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()),
        options);
}

}  // namespace wrenfold
