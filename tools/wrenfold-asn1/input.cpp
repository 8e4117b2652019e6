#include "input.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "pem.h"
#include "printable.h"

namespace wrenfold::asn1tool {

namespace {

constexpr std::size_t kBlock = 64 * 1024;

// PEM when the input begins, after white space, with a BEGIN line.
bool LooksLikePem(std::span<const std::uint8_t> start) {
    std::size_t i = 0;
    while (i < start.size() && (start[i] == ' ' || start[i] == '\t' || start[i] == '\r' || start[i] == '\n')) ++i;
    const std::string_view rest(reinterpret_cast<const char*>(start.data()) + i, start.size() - i);
    return rest.substr(0, 10) == "-----BEGIN";
}

// A reader for each block; a block whose DER stops the reader is passed
// over to its END line.
class TPemBlocks : public TPemHandler {
public:
    TPemBlocks(TListing& listing, TListingPlace place, bool json, TOutput& output)
        : Listing_(listing), Place_(std::move(place)), Json_(json), Output_(output) {}

    void BeginBlock(std::string_view label) override {
        Place_.Block += 1;
        Listing_.SetPlace(Place_);
        if (!Json_) Output_.Write("-----BEGIN " + tools::Printable(label) + "-----\n");
        Reader_ = std::make_unique<asn1::TAsn1Reader>(Listing_);
    }
    void Data(std::span<const std::uint8_t> bytes) override {
        if (Reader_) Reader_->Update(bytes);
    }
    void EndBlock() override {
        if (Reader_) Reader_->Finish();
        Reader_.reset();
    }
    void Fault(std::uint64_t offset, const std::string& message) override {
        // Outside the block's DER: the offset is the input's.
        TListingPlace place = Place_;
        place.Block = 0;
        Listing_.SetPlace(place);
        Listing_.Report("byte " + std::to_string(offset) + ": " + message);
        Listing_.SetPlace(Place_);
        Reader_.reset();
    }

private:
    TListing& Listing_;
    TListingPlace Place_;
    bool Json_;
    TOutput& Output_;
    std::unique_ptr<asn1::TAsn1Reader> Reader_;
};

class TRun {
public:
    TRun(std::FILE* file, const std::string& name, const TInputOptions& options, TOutput& output)
        : File_(file), Options_(options), Output_(output), Listing_(output, options.Json), Block_(kBlock) {
        Place_.Name = name;
        Place_.ShowFile = options.ShowFile;
        Listing_.SetPlace(Place_);
    }

    bool Run() {
        std::size_t got = Fill();
        const bool pem = Options_.Form == TInputForm::Pem ||
                         (Options_.Form == TInputForm::Guess && LooksLikePem({Block_.data(), got}));
        if (pem) {
            ReadPem(got);
        } else {
            ReadDer(got);
        }
        if (ReadError_ != 0) Listing_.Report(std::string("cannot read: ") + std::strerror(ReadError_));
        return !Listing_.Faulted() && Output_.Error() == 0;
    }

private:
    std::size_t Fill() {
        const std::size_t got = std::fread(Block_.data(), 1, Block_.size(), File_);
        if (got < Block_.size() && std::ferror(File_)) ReadError_ = errno != 0 ? errno : EIO;
        return got;
    }

    void ReadDer(std::size_t got) {
        asn1::TAsn1Reader reader(Listing_);
        while (got > 0 && reader.Update({Block_.data(), got}) && got == Block_.size() && Output_.Error() == 0) {
            got = Fill();
        }
        // Input left unread, for a read or a write that failed, is no
        // element cut short.
        if (!reader.Stopped() && ReadError_ == 0 && Output_.Error() == 0) reader.Finish();
    }

    void ReadPem(std::size_t got) {
        TPemBlocks blocks(Listing_, Place_, Options_.Json, Output_);
        TPemScanner scanner(blocks);
        while (got > 0 && Output_.Error() == 0) {
            scanner.Update({Block_.data(), got});
            if (got < Block_.size()) break;
            got = Fill();
        }
        if (ReadError_ != 0 || Output_.Error() != 0) return;
        scanner.Finish();
        if (scanner.Blocks() == 0) Listing_.Report("no PEM block (a -----BEGIN line) in it");
    }

    std::FILE* File_;
    const TInputOptions& Options_;
    TOutput& Output_;
    TListing Listing_;
    TListingPlace Place_;
    std::vector<std::uint8_t> Block_;
    int ReadError_ = 0;
};

}  // namespace

bool ReadInput(std::FILE* file, const std::string& name, const TInputOptions& options, TOutput& output) {
    TRun run(file, name, options, output);
    return run.Run();
}

}  // namespace wrenfold::asn1tool
