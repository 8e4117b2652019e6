// Prints what the message reader finds in each file, in the form that
// message_python_check.py prints from Python's email package, so that the
// two can be compared line by line:
//   == NAME                       (with --mbox: == NAME #INDEX)
//   NUMBER TYPE charset=C encoding=E disposition=D filename=F fields=N and
//     parts=N (a multipart), message (a message inside), or size=N crc=X
//     (a leaf's decoded bytes), then for text/* leaves text=N/X (its text
//     as UTF-8); a multipart without parts is shown as a leaf of its text
//   subject=S                     (after the line of each message's body)
// Texts are UTF-8 with control characters and "\" as \xNN; "-" is none.
// Usage: wrenfold-message-summary [--mbox] [--piece N] FILE...
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "message_test_support.h"
#include "mime/message/reader.h"
#include "plugin/library.h"
#include "text/ascii.h"

namespace {

using namespace wrenfold::mime;

std::string Shown(std::string_view text) { return text.empty() ? "-" : wrenfold::testing_support::Escaped(text, true); }

struct TLine {
    std::string Text;
    std::string Subject;  // a message's body only
    bool IsMessage = false;
    bool IsTextLeaf = false;
};

// One pass over an input: a line per entity, in the order of their headers.
class TPass : public TMessageEvents {
public:
    explicit TPass(TBodyWanted wanted) : Wanted_(wanted) {}

    void MessageBegin(std::int64_t index, std::int64_t, std::string_view) override {
        Messages.emplace_back();
        Indexes.push_back(index);
    }
    void Field(const TEntity& entity, const THeaderField& field) override {
        ++Fields_;
        if (entity.IsMessage && !HaveSubject_ && wrenfold::text::EqualAsciiNoCase(field.Name, "subject")) {
            Subject_ = field.Value;
            HaveSubject_ = true;
        }
    }
    TBodyWanted HeaderEnd(const TEntity& entity) override {
        TLine line;
        line.Text = entity.Number + " " + entity.Type + " charset=" + Shown(entity.Charset) +
                    " encoding=" + Shown(entity.Encoding) + " disposition=" + Shown(entity.Disposition) +
                    " filename=" + Shown(entity.Filename) + " fields=" + std::to_string(Fields_);
        line.IsMessage = entity.IsMessage;
        line.Subject = HaveSubject_ ? Shown(Subject_) : "None";
        line.IsTextLeaf = entity.Kind == TEntityKind::Leaf && entity.Type.starts_with("text/");
        Open_.push_back(Messages.back().size());
        Messages.back().push_back(std::move(line));
        Fields_ = 0;
        HaveSubject_ = false;
        Crc_ = 0;
        Size_ = 0;
        return Wanted_;
    }
    void Body(const TEntity&, std::span<const std::uint8_t> data) override { Take(data); }
    void Preamble(const TEntity&, std::span<const std::uint8_t> data) override { Take(data); }
    void EntityEnd(const TEntity& entity) override {
        TLine& line = Messages.back()[Open_.back()];
        Open_.pop_back();
        char sums[64];
        std::snprintf(sums, sizeof sums, "size=%lld crc=%08x", static_cast<long long>(Size_), Crc_);
        if (entity.Kind == TEntityKind::Multipart && entity.Children > 0) {
            line.Text += " parts=" + std::to_string(entity.Children);
        } else if (entity.Kind == TEntityKind::Message) {
            line.Text += " message";
        } else {
            line.Text += std::string(" ") + sums;
        }
        Crc_ = 0;
        Size_ = 0;
    }

    std::vector<std::vector<TLine>> Messages;
    std::vector<std::int64_t> Indexes;

private:
    void Take(std::span<const std::uint8_t> data) {
        Crc_ = wrenfold::testing_support::Crc32(Crc_, {reinterpret_cast<const char*>(data.data()), data.size()});
        Size_ += static_cast<std::int64_t>(data.size());
    }

    TBodyWanted Wanted_;
    int Fields_ = 0;
    std::string Subject_;
    bool HaveSubject_ = false;
    std::uint32_t Crc_ = 0;
    std::int64_t Size_ = 0;
    std::vector<std::size_t> Open_;
};

void Read(TPass& pass, const std::string& bytes, bool mbox, std::size_t piece) {
    TReaderOptions options;
    options.Mbox = mbox;
    TMessageReader reader(pass, options);
    for (std::size_t i = 0; i < bytes.size(); i += piece) {
        reader.Feed(std::string_view(bytes).substr(i, piece));
    }
    reader.Finish();
}

// " size=N crc=X" of the text pass's line, as " text=N/X".
std::string TextSums(const std::string& line) {
    const std::size_t at = line.rfind(" size=");
    if (at == std::string::npos) return {};
    std::string sums = line.substr(at + 6);
    const std::size_t crc = sums.find(" crc=");
    return " text=" + sums.substr(0, crc) + "/" + sums.substr(crc + 5);
}

void Summarize(const std::string& name, const std::string& bytes, bool mbox, std::size_t piece) {
    TPass raw(TBodyWanted::Bytes);
    TPass text(TBodyWanted::Text);
    Read(raw, bytes, mbox, piece);
    Read(text, bytes, mbox, piece);
    for (std::size_t m = 0; m < raw.Messages.size(); ++m) {
        std::printf("== %s", name.c_str());
        if (mbox) std::printf(" #%lld", static_cast<long long>(raw.Indexes[m]));
        std::printf("\n");
        for (std::size_t i = 0; i < raw.Messages[m].size(); ++i) {
            const TLine& line = raw.Messages[m][i];
            std::string out = line.Text;
            if (line.IsTextLeaf) out += TextSums(text.Messages[m][i].Text);
            std::printf("  %s\n", out.c_str());
            if (line.IsMessage) std::printf("  subject=%s\n", line.Subject.c_str());
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool mbox = false;
    std::size_t piece = 0;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mbox") == 0) {
            mbox = true;
        } else if (std::strcmp(argv[i], "--piece") == 0 && i + 1 < argc) {
            piece = static_cast<std::size_t>(std::strtoull(argv[++i], nullptr, 10));
        } else {
            files.emplace_back(argv[i]);
        }
    }
    wrenfold::Initialize();
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t slash = file.find_last_of('/');
        Summarize(slash == std::string::npos ? file : file.substr(slash + 1), bytes, mbox,
                  piece == 0 ? bytes.size() + 1 : piece);
    }
    std::fflush(stdout);
    wrenfold::Finalize();
    return 0;
}
