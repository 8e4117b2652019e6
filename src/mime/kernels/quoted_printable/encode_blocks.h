#pragma once

// The vector forms' loop of the quoted-printable encoder's run: a block's
// bytes classed once (TBlock::Classes), then walked: each run of bytes that
// stand for themselves copied with one store as far as the line allows,
// each run of escapes written from the table as far as the line allows,
// every other byte (a break, white space before one, the token that a soft
// break goes before) by the scalar form's step. A block is taken while two blocks' bytes are left, so
// that the byte after it and a copy from anywhere in it read no further
// than the input. Each form's file defines WRENFOLD_FORM_TARGET (cpu/target.h)
// before it includes this.

#include <algorithm>
#include <bit>
#include <cstring>

#include "mime/kernels/quoted_printable/encode.h"

namespace wrenfold::mime::kernels::qp_encode {
namespace {

// A block's bytes by what they are written as: themselves (and a space or
// TAB that no line break follows), or an escape whatever follows them.
struct TMasks {
    std::uint64_t Plain;
    std::uint64_t Escapes;
};

template <class TBlock>
WRENFOLD_FORM_TARGET TAdvance EncodeBlocks(const std::uint8_t* in, const std::uint8_t* end, std::uint8_t* out,
                                           TQPEncodeLine& line) {
    constexpr int kBytes = TBlock::kBytes;
    TRun run(in, end, out, line);
    while (run.End - run.In >= 2 * kBytes) {
        const std::uint8_t* block = run.In;
        const TMasks masks = TBlock::Classes(block, run.Text);
        while (run.In < block + kBytes) {
            const auto at = static_cast<int>(run.In - block);
            const int plain = std::countr_one(masks.Plain >> at);
            // A form that writes bytes and escapes mixed takes them so
            // where no long run of plain ones comes first.
            if constexpr (TBlock::kMixed) {
                if (plain < TBlock::kMixedBelow && TBlock::Mixed(run, masks.Plain >> at, masks.Escapes >> at)) continue;
            }
            const int room = kMaxLineContent - run.Column;
            const int take = std::min(plain, room);
            if (take > 0 && (run.Column != 0 || *run.In != '.')) {
                TBlock::Copy(run.Out, run.In);
                run.In += take;
                run.Out += take;
                run.Column += take;
                continue;
            }
            // A run of escapes, most often a character's UTF-8 bytes.
            const int escapes = std::min(std::countr_one(masks.Escapes >> at), room / 3);
            if (escapes > 0) {
                for (int i = 0; i < escapes; ++i) std::memcpy(run.Out + 3 * i, kTokens.Text[run.In[i]], 4);
                run.In += escapes;
                run.Out += 3 * escapes;
                run.Column += 3 * escapes;
            } else if (!run.Token()) {
                return run.Done(line);
            }
        }
    }
    while (run.In < run.End && run.Token()) {}
    return run.Done(line);
}

}  // namespace
}  // namespace wrenfold::mime::kernels::qp_encode
