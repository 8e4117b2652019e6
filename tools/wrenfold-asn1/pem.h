#pragma once

// PEM (RFC 7468) read as it arrives: text outside blocks is passed over, a
// block's base64 is decoded and handed on in pieces, and only a boundary
// line's first bytes are ever held.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mime/base64.h"

namespace wrenfold::asn1tool {

class TPemHandler {
public:
    virtual ~TPemHandler() = default;
    virtual void BeginBlock(std::string_view label) = 0;
    // Decoded bytes of the open block.
    virtual void Data(std::span<const std::uint8_t> bytes) = 0;
    virtual void EndBlock() = 0;
    // The block cannot be decoded further (`offset` counts from the start
    // of the input); its END line is still looked for.
    virtual void Fault(std::uint64_t offset, const std::string& message) = 0;
};

class TPemScanner {
public:
    explicit TPemScanner(TPemHandler& handler);

    void Update(std::span<const std::uint8_t> bytes);
    // The end of the input: a fault for a block without its END line.
    void Finish();
    int Blocks() const { return Blocks_; }

private:
    enum class TState : std::uint8_t { LineStart, BoundaryLine, Body, SkipBody };

    void EndLine();
    bool BeginsBlock(std::string_view line, std::string& label) const;
    void Decode(std::span<const std::uint8_t> bytes);
    void BlockFault(std::uint64_t offset, const std::string& message);
    // A fault that the decoder told during the last call, after its bytes.
    void TellPendingFault();

    TPemHandler& Handler_;
    TState State_ = TState::LineStart;
    bool InBlock_ = false;
    std::string Line_;          // the first bytes of a line that may be a boundary
    std::uint64_t Offset_ = 0;  // of the next byte
    std::uint64_t LineOffset_ = 0;
    std::uint64_t BlockOffset_ = 0;  // of the BEGIN line
    std::uint64_t BodyOffset_ = 0;   // of the first byte after it
    std::string Label_;
    int Blocks_ = 0;
    std::unique_ptr<mime::TBase64Decoder> Decoder_;
    std::vector<std::uint8_t> Decoded_;
    bool DecodeFailed_ = false;
    mime::TMimeFault PendingFault_;
    bool HavePendingFault_ = false;
};

}  // namespace wrenfold::asn1tool
