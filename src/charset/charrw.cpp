/*
 * Manages the codec base's stream ownership and cloning, and turns a failed decode step into an
 * exception. Cloning goes through the virtual Create, so the concrete class picks the object and
 * the reader and writer variants only cast it.
 */
#include "charset/charrw.h"

#include "charset/charrw_testing.h"
#include "charset/decode_step.h"

namespace wrenfold {

namespace {
constinit charset_testing::DestroyObserver DestroyObserver = nullptr;
}

namespace charset_testing {
void SetDestroyObserver(DestroyObserver observer) { wrenfold::DestroyObserver = observer; }
}  // namespace charset_testing

TCharRWBase::~TCharRWBase() {
    // Runs before the stream is deleted but after derived destructors, so the observer sees only
    // the base part.
    if (DestroyObserver != nullptr) DestroyObserver(*this);
    if (OwnsStream_) delete Stream_;
}

std::unique_ptr<TCharRWBase> TCharRWBase::Clone() const {
    std::unique_ptr<TCharRWBase> copy = Create();
    // The stream is not copied here, so ownership stays with the original.
    copy->SetName(Name_);
    return copy;
}

void TCharRWBase::Flush() {}

void TCharRWBase::AttachStream(TStream* stream, bool ownsStream) {
    // Re-attaching the owned stream must not delete it; with ownsStream false that just gives up
    // ownership.
    if (OwnsStream_ && Stream_ != stream) delete Stream_;
    Stream_ = stream;
    OwnsStream_ = ownsStream;
}

bool TCharReader::AtEnd() {
    if (Stream() == nullptr) return true;
    // Position first: a stream over a pipe learns its size by reading ahead.
    const std::int32_t position = Stream()->Position();
    return position >= Stream()->Size();
}

std::unique_ptr<TCharReader> TCharReader::CloneReader() const {
    // The cast is unchecked: a reader's Create must return a TCharReader.
    return std::unique_ptr<TCharReader>(static_cast<TCharReader*>(Clone().release()));
}

bool TCharWriter::CanEncode(char16_t /*unit*/) const { return true; }

std::unique_ptr<TCharWriter> TCharWriter::CloneWriter() const {
    return std::unique_ptr<TCharWriter>(static_cast<TCharWriter*>(Clone().release()));
}

std::string DecodeErrorMessage(const TDecodeStep& step) {
    switch (step.Error) {
    case TDecodeError::None:
    case TDecodeError::NoCharacter: return std::string();
    case TDecodeError::IllegalUtf8Lead: {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        std::string message = "Illegar UTF-8 character beginning with #x";
        // High digit first: 0xC3 gives C, then 3.
        message += kDigits[step.Lead >> 4];
        message += kDigits[step.Lead & 0x0F];
        return message;
    }
    case TDecodeError::IllegalCharacter: return "Illegal character";
    case TDecodeError::Truncated: return "Unexpected end of input";
    }
    return std::string();
}

// Throws even for None, with an empty message, so callers check Error first.
void RaiseDecodeError(const TDecodeStep& step) { throw EIllegalChar(DecodeErrorMessage(step)); }

}  // namespace wrenfold
