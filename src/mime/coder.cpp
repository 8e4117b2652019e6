#include "mime/coder.h"

#include "base/exception.h"
#include "encoding/encoding_tables.h"

namespace wrenfold::mime {

void RequireEncodingTables() {
    // Both marks are zero before the load and set by its last steps.
    if (Base64DecodeTable['='] != Base64PadValue || QEncodeTable['_'].Len != 3) {
        throw Exception("The encoding tables are not filled: initialize the library first");
    }
}

TBlockCoder::TBlockCoder(std::unique_ptr<TCoder> coder, std::size_t block) : Coder_(std::move(coder)) { Fit(block); }

void TBlockCoder::Fit(std::size_t count) {
    const std::size_t room = Coder_->MaxOutput(count) + Coder_->FinishRoom();
    if (room > Room_.size()) Room_.resize(room);
}

std::span<const std::uint8_t> TBlockCoder::Update(std::span<const std::uint8_t> input) {
    Fit(input.size());
    return {Room_.data(), Coder_->Update(input, Room_.data())};
}

std::span<const std::uint8_t> TBlockCoder::Finish() { return {Room_.data(), Coder_->Finish(Room_.data())}; }

}  // namespace wrenfold::mime
