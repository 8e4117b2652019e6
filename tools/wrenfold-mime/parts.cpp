// parts: a line for each part, as it is read: a container's when its
// header ends (its parts follow it), a leaf's when its body has been
// decoded and counted.
#include <cstdio>
#include <string>
#include <vector>

#include "reader_run.h"
#include "readers.h"
#include "shown_text.h"

namespace wrenfold::mime_tool {

namespace {

using mime::TBodyWanted;
using mime::TEntity;
using mime::TEntityKind;

// A JSON string: UTF-8 as it is, the characters JSON asks to escape
// escaped.
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(byte));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

class TPartsRun final : public TReaderRun {
public:
    using TReaderRun::TReaderRun;

    void MessageBegin(std::int64_t index, std::int64_t, std::string_view) override { Message_ = index; }
    TBodyWanted HeaderEnd(const TEntity& entity) override {
        if (entity.Kind != TEntityKind::Leaf) Line(entity, -1);
        return entity.Kind == TEntityKind::Leaf ? TBodyWanted::Bytes : TBodyWanted::None;
    }
    void EntityEnd(const TEntity& entity) override {
        if (entity.Kind == TEntityKind::Leaf) Line(entity, entity.DecodedSize);
    }

private:
    void InputBegin(const std::string& shown) override { Input_ = shown; }
    void Line(const TEntity& entity, std::int64_t size);
    std::string TextLine(const TEntity& entity, std::int64_t size);
    std::string JsonLine(const TEntity& entity, std::int64_t size) const;
    std::string Shown(const std::string& text, const TEntity& entity);

    std::string Input_;
    std::int64_t Message_ = 1;
    std::vector<TShown> Controls_;
};

// A column as the header value is shown, - for none: control characters
// written \xNN, and said so.
std::string TPartsRun::Shown(const std::string& text, const TEntity& entity) {
    if (text.empty()) return "-";
    Controls_.clear();
    std::string shown = OnOneLine(text, Controls_);
    for (const TShown& control : Controls_) {
        Failure(entity.HeaderOffset, "part " + entity.Number + ": " + ShownMessage(control));
    }
    return shown;
}

std::string TPartsRun::TextLine(const TEntity& entity, std::int64_t size) {
    std::string line;
    if (MoreThanOneInput()) line += Input_ + ": ";
    if (Options_.Mbox) line += std::to_string(Message_) + " ";
    line += entity.Number + " " + Shown(entity.Type, entity) + " " + Shown(entity.Charset, entity) + " " +
            Shown(entity.Encoding, entity) + " " + Shown(entity.Disposition, entity) + " " +
            (size < 0 ? std::string("-") : std::to_string(size)) + " " + Shown(entity.Filename, entity);
    return line;
}

std::string TPartsRun::JsonLine(const TEntity& entity, std::int64_t size) const {
    auto value = [](const std::string& text) { return text.empty() ? std::string("null") : JsonString(text); };
    std::string line = "{";
    if (MoreThanOneInput()) line += "\"file\":" + JsonString(Input_) + ",";
    if (Options_.Mbox) line += "\"message\":" + std::to_string(Message_) + ",";
    line += "\"part\":" + JsonString(entity.Number) + ",\"type\":" + JsonString(entity.Type) +
            ",\"charset\":" + value(entity.Charset) + ",\"encoding\":" + value(entity.Encoding) +
            ",\"disposition\":" + value(entity.Disposition) + ",\"filename\":" + value(entity.Filename) +
            ",\"size\":" + (size < 0 ? std::string("null") : std::to_string(size)) + "}";
    return line;
}

void TPartsRun::Line(const TEntity& entity, std::int64_t size) {
    Output_.Write((Options_.Json ? JsonLine(entity, size) : TextLine(entity, size)) + "\n");
}

}  // namespace
int RunParts(const TOptions& options, bool inputClosed) {
    TPartsRun run(options, inputClosed);
    return run.Run();
}

}  // namespace wrenfold::mime_tool
