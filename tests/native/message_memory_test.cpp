// The message reader's memory stays flat whatever it reads: a message with
// tens of megabytes of attachment, a line of megabytes, thousands of
// header fields, and a mailbox of thousands of messages, fed as a file is
// read, while the heap in use is watched (glibc's count natively, the
// sanitizer's under AddressSanitizer).
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>

#include "mime/message/reader.h"

extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace wrenfold::mime {
namespace {

std::size_t HeapInUse() {
    if (__sanitizer_get_current_allocated_bytes != nullptr) return __sanitizer_get_current_allocated_bytes();
    // Large blocks are mapped apart from the arena, and counted apart.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

class TCounting : public TMessageEvents {
public:
    TBodyWanted HeaderEnd(const TEntity&) override { return TBodyWanted::Text; }
    void Body(const TEntity&, std::span<const std::uint8_t> data) override { Bytes += data.size(); }
    void EntityEnd(const TEntity&) override { ++Entities; }
    void Fault(const TMessageFault&) override { ++Faults; }
    std::size_t Bytes = 0;
    int Entities = 0;
    int Faults = 0;
};

struct TGrowth {
    std::size_t Heap = 0;
    std::size_t Reader = 0;
};

// Feeds what `next` writes, 64 KiB at a time, `count` times; what it
// writes stays in `room` bytes, allocated before the count begins.
TGrowth Feed(TMessageReader& reader, const std::function<void(std::string&, int)>& next, int count, std::size_t room) {
    std::string piece;
    piece.reserve(room);
    const std::size_t before = HeapInUse();
    TGrowth most;
    for (int i = 0; i < count; ++i) {
        piece.clear();
        next(piece, i);
        for (std::size_t at = 0; at < piece.size(); at += 65536) {
            reader.Feed(std::string_view(piece).substr(at, 65536));
        }
        const std::size_t heap = HeapInUse();
        most.Heap = std::max(most.Heap, heap > before ? heap - before : 0);
        most.Reader = std::max(most.Reader, reader.MemoryInUse());
    }
    reader.Finish();
    return most;
}

TEST(MessageReaderMemory, StaysFlatWhateverTheInput) {
    TCounting events;
    TMessageReader reader(events);
    const std::string base64Line = std::string(76, 'Q') + "\r\n";
    // 3,000 header fields, a 2 MB line of text, then 24 MB of base64.
    const TGrowth growth = Feed(
        reader,
        [&](std::string& out, int i) {
            if (i == 0) {
                for (int f = 0; f < 3000; ++f) out += "X-Field-" + std::to_string(f) + ": value\r\n";
                out += "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n";
                out += std::string(2 << 20, 'x') + "\r\n--b\r\nContent-Transfer-Encoding: base64\r\n\r\n";
            }
            for (int line = 0; line < 1000; ++line) out += base64Line;
        },
        320, 3u << 20);
    EXPECT_EQ(events.Bytes, (2u << 20) + 320u * 1000 * 57);
    EXPECT_EQ(events.Faults, 1);  // the final boundary is missing
    EXPECT_LT(growth.Reader, 256u * 1024) << "the reader's own buffers";
    EXPECT_LT(growth.Heap, 2u << 20) << "the heap, while 26 MB were read";
}

TEST(MessageReaderMemory, StaysFlatOverAMailbox) {
    TCounting events;
    TReaderOptions options;
    options.Mbox = true;
    TMessageReader reader(events, options);
    const TGrowth growth = Feed(
        reader,
        [](std::string& out, int i) {
            out += "From someone Mon Jan  1 00:00:00 2024\nSubject: message " + std::to_string(i) +
                   "\nContent-Type: multipart/alternative; boundary=x\n\n--x\n\n" + std::string(2000, 'a') +
                   "\n--x\nContent-Type: text/html; charset=iso-8859-2\n\n<p>\xB1</p>\n--x--\n\n";
        },
        20000, 4096);
    EXPECT_EQ(events.Entities, 3 * 20000);
    EXPECT_EQ(events.Faults, 0);
    EXPECT_LT(growth.Reader, 256u * 1024);
    EXPECT_LT(growth.Heap, 1u << 20) << "the heap, over 20,000 messages";
}

}  // namespace
}  // namespace wrenfold::mime
