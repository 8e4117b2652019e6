// part NUMBER: that part's body, transfer-decoded (with --text read in its
// charset as UTF-8); a multipart's or a message's body as it stands. The
// reading stops once the part has ended.
#include <string>

#include "raw_copy.h"
#include "reader_run.h"
#include "readers.h"

namespace wrenfold::mime_tool {

namespace {

using mime::TBodyWanted;
using mime::TEntity;
using mime::TEntityKind;

class TPartRun final : public TReaderRun {
public:
    using TReaderRun::TReaderRun;

    TBodyWanted HeaderEnd(const TEntity& entity) override;
    void Body(const TEntity& entity, std::span<const std::uint8_t> data) override {
        if (entity.Number == Options_.Number) Output_.Write(data);
    }
    void EntityEnd(const TEntity& entity) override;
    // What comes after the part is not what was asked for.
    void Fault(const mime::TMessageFault& fault) override {
        if (!Done_) TReaderRun::Fault(fault);
    }

private:
    void BlockBegin(std::span<const std::uint8_t> block, std::int64_t offset) override { Raw_.Fed(block, offset); }
    void BlockEnd(std::int64_t) override { Raw_.Settle(); }
    bool WantsMore() const override { return !Done_; }
    void InputEnd() override {
        if (!Found_) Failure(-1, "no part " + Options_.Number + " in the message");
    }

    TRawCopy Raw_;
    bool Found_ = false;
    bool Done_ = false;
};

TBodyWanted TPartRun::HeaderEnd(const TEntity& entity) {
    // An mbox's messages are not numbered apart: the first message holds
    // the part.
    if (entity.Number != Options_.Number || Found_) return TBodyWanted::None;
    Found_ = true;
    if (entity.Kind != TEntityKind::Leaf) {
        Raw_.Start(entity.BodyOffset, [this](std::span<const std::uint8_t> bytes) { Output_.Write(bytes); });
        return TBodyWanted::None;
    }
    return Options_.Text ? TBodyWanted::Text : TBodyWanted::Bytes;
}

void TPartRun::EntityEnd(const TEntity& entity) {
    if (entity.Number != Options_.Number || Done_) return;
    Done_ = true;
    if (!Raw_.Stop(entity.EndOffset))
        Failure(entity.EndOffset, "part " + entity.Number + ": not all of it could be kept to be written");
}

}  // namespace

int RunPart(const TOptions& options, bool inputClosed) {
    TPartRun run(options, inputClosed);
    return run.Run();
}

}  // namespace wrenfold::mime_tool
