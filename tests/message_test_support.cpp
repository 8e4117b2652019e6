#include "message_test_support.h"

#include <cstdio>
#include <sstream>

namespace wrenfold::testing_support {

namespace {

using namespace mime;

class TLogger : public TMessageEvents {
public:
    explicit TLogger(TBodyWanted wanted) : Wanted_(wanted) {}

    void MessageBegin(std::int64_t index, std::int64_t offset, std::string_view envelope) override {
        Line("message " + std::to_string(index) + " @" + std::to_string(offset) +
             (envelope.empty() ? "" : " from=" + Escaped(envelope)));
    }
    void Field(const TEntity& entity, const THeaderField& field) override {
        Line("field " + entity.Number + " " + field.Name + ": " + Escaped(field.Value));
    }
    TBodyWanted HeaderEnd(const TEntity& e) override {
        std::string line = "part " + e.Number + " " + e.Type;
        if (!e.Charset.empty()) line += " charset=" + e.Charset;
        if (e.Encoding != "7bit") line += " encoding=" + e.Encoding;
        if (!e.Disposition.empty()) line += " disposition=" + e.Disposition;
        if (!e.Filename.empty()) line += " filename=" + Escaped(e.Filename);
        Line(line);
        return Wanted_;
    }
    void Body(const TEntity& e, std::span<const std::uint8_t> data) override { Data("body " + e.Number, data); }
    void Preamble(const TEntity& e, std::span<const std::uint8_t> data) override { Data("preamble " + e.Number, data); }
    void Epilogue(const TEntity& e, std::span<const std::uint8_t> data) override { Data("epilogue " + e.Number, data); }
    void EntityEnd(const TEntity& e) override {
        std::string line = "end " + e.Number + " @" + std::to_string(e.EndOffset);
        if (e.DecodedSize >= 0) line += " size=" + std::to_string(e.DecodedSize);
        if (e.Kind == TEntityKind::Multipart) line += " parts=" + std::to_string(e.Children);
        Line(line);
    }
    void MessageEnd(std::int64_t, std::int64_t offset) override { Line("message end @" + std::to_string(offset)); }
    void Fault(const TMessageFault& fault) override {
        Line("fault @" + std::to_string(fault.Offset) + " " + fault.Number + ": " + fault.Message +
             (fault.BodyOffset >= 0 ? " [body " + std::to_string(fault.BodyOffset) + "]" : ""));
    }

    std::string Log() {
        EndData();
        return Log_.str();
    }

private:
    void Line(const std::string& line) {
        EndData();
        Log_ << line << "\n";
    }
    void Data(const std::string& head, std::span<const std::uint8_t> data) {
        if (head != DataHead_) EndData();
        DataHead_ = head;
        Data_.append(reinterpret_cast<const char*>(data.data()), data.size());
    }
    void EndData() {
        if (DataHead_.empty()) return;
        Log_ << DataHead_ << " " << Escaped(Data_) << "\n";
        DataHead_.clear();
        Data_.clear();
    }

    TBodyWanted Wanted_;
    std::ostringstream Log_;
    std::string DataHead_;
    std::string Data_;
};

}  // namespace

std::uint32_t Crc32(std::uint32_t crc, std::string_view bytes) {
    crc = ~crc;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string Escaped(std::string_view bytes, bool text) {
    std::string out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || (u > 0x7F && !text) || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, text ? "\\x%02x" : "\\x%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::string EventLog(std::string_view input, const TReaderOptions& options, TBodyWanted wanted, std::size_t piece) {
    TLogger logger(wanted);
    TMessageReader reader(logger, options);
    if (piece == 0) piece = input.size() + 1;
    for (std::size_t i = 0; i < input.size(); i += piece) reader.Feed(input.substr(i, piece));
    reader.Finish();
    return logger.Log();
}

std::string EventLines(std::string_view log, std::string_view kind) {
    std::string out;
    std::size_t at = 0;
    while (at < log.size()) {
        const std::size_t end = log.find('\n', at);
        const std::string_view line = log.substr(at, end - at + 1);
        if (line.starts_with(kind) && line.size() > kind.size() && line[kind.size()] == ' ') out += line;
        at = end + 1;
    }
    return out;
}

}  // namespace wrenfold::testing_support
