#pragma once

// The base64 encoder's loop over lines, written once over a form that
// turns groups into characters:
//
//   std::uint8_t* Groups(const std::uint8_t* in, std::size_t count, std::uint8_t* out) const;
//   static constexpr bool kWholeLines;  // and where true:
//   static constexpr std::size_t kGroupsAfterLine;
//   std::uint8_t* WholeLine(const std::uint8_t* in, std::uint8_t* out) const;
//
// Groups gives where the characters of `count` groups end; WholeLine writes
// a whole line with its break where more than kGroupsAfterLine groups
// follow it, and gives where the break ends. A form's file defines
// WRENFOLD_FORM_TARGET (cpu/target.h) and includes this after base64.h.

#include <algorithm>

namespace wrenfold::mime::kernels {
namespace {

template <class Form>
WRENFOLD_FORM_TARGET TAdvance EncodeInLines(const Form& form, const std::uint8_t* in, const std::uint8_t* end,
                                            std::uint8_t* out, TEncodeLines& lines) {
    std::size_t groups = static_cast<std::size_t>(end - in) / 3;
    if (lines.Columns == 0) return {in + groups * 3, form.Groups(in, groups, out)};
    // The state in locals: the loop stores nothing but output.
    const std::size_t columns = lines.Columns, lineGroups = columns / 4;
    std::size_t column = lines.Column;
    while (groups > 0) {
        if (column == columns) {
            if (lines.Crlf) *out++ = '\r';
            *out++ = '\n';
            column = 0;
        }
        if (Form::kWholeLines && column == 0 && groups > lineGroups + Form::kGroupsAfterLine) {
            out = form.WholeLine(in, out);
            in += lineGroups * 3;
            groups -= lineGroups;
            continue;
        }
        const std::size_t taken = std::min(groups, (columns - column) / 4);
        out = form.Groups(in, taken, out);
        in += taken * 3;
        column += taken * 4;
        groups -= taken;
    }
    lines.Column = column;
    return {in, out};
}

}  // namespace
}  // namespace wrenfold::mime::kernels
