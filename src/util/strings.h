#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "util/byte_set.h"

namespace wrenfold {

class TStringList;
class TStringListX;

// Members of `set` overwritten by `replacement`; with a NUL replacement,
// deleted instead.
std::string ReplaceChars(std::string_view text, ByteSet set, char replacement);
std::string ReplaceChar(std::string_view text, char ch, char replacement);

// Signed decimal, zeros put in front of the whole text (sign included) up to
// `width`; never cut.
std::string ZeroPadInt(std::int32_t number, std::int32_t width);

bool EndsWith(std::string_view text, std::string_view suffix);

// Adds each maximal run of non-separators to `list`, inside an update block.
void SplitIntoList(std::string_view text, ByteSet separators, TStringList& list, bool clearFirst);
// The same into a new list that does not own objects.
std::unique_ptr<TStringListX> SplitToList(std::string_view text, ByteSet separators);

}  // namespace wrenfold
