/*
 * Byte-wise text helpers: replacing or deleting characters, zero padding, a suffix test, and
 * splitting text into a string list. The single-character replacement runs through the set
 * version, and the split that makes a new list runs through the one that fills a given list, so
 * each rule stands in one place. Splitting changes the list inside one update block, which is
 * closed on success and on failure alike.
 */
#include "util/strings.h"

#include "base/stringlist.h"
#include "util/lists.h"

namespace wrenfold {

std::string ReplaceChars(std::string_view text, ByteSet set, char replacement) {
    std::string result(text);
    if (replacement != '\0') {
        for (char& c : result) {
            if (set.Contains(c)) c = replacement;
        }
        return result;
    }
    // Backwards, so a deletion does not move the positions still to examine.
    for (std::size_t i = result.size(); i-- > 0;) {
        if (set.Contains(result[i])) result.erase(i, 1);
    }
    return result;
}

std::string ReplaceChar(std::string_view text, char ch, char replacement) {
    return ReplaceChars(text, ByteSet{ch}, replacement);
}

std::string ZeroPadInt(std::int32_t number, std::int32_t width) {
    std::string text = std::to_string(number);
    // Compared as signed numbers, so a negative width pads nothing. For -5 at width 4 the text
    // "-5" gets two zeros in front: "00-5".
    if (width > static_cast<std::int32_t>(text.size())) {
        text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    }
    return text;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    return text.substr(text.size() - suffix.size()) == suffix;
}

namespace {

void AddItems(std::string_view text, ByteSet separators, TStringList& list, bool clearFirst) {
    if (clearFirst) list.Clear();
    // npos means that no item is open. "a,,b" split at ',' gives "a" and "b", with no empty item
    // between.
    std::size_t start = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (separators.Contains(text[i])) {
            if (start != std::string_view::npos) {
                list.Add(std::string(text.substr(start, i - start)));
                start = std::string_view::npos;
            }
        } else if (start == std::string_view::npos) {
            start = i;
        }
    }
    if (start != std::string_view::npos) list.Add(std::string(text.substr(start)));
}

}  // namespace

void SplitIntoList(std::string_view text, ByteSet separators, TStringList& list, bool clearFirst) {
    // Not a guard object: closing the block sends the change notification,
    // which may fail, and a failure must reach the caller rather than end
    // the process from a destructor.
    list.BeginUpdate();
    try {
        AddItems(text, separators, list, clearFirst);
    } catch (...) {
        // Without this the list would stay in its update block and hold back later notifications.
        list.EndUpdate();
        throw;
    }
    list.EndUpdate();
}

std::unique_ptr<TStringListX> SplitToList(std::string_view text, ByteSet separators) {
    auto list = std::make_unique<TStringListX>(false);
    SplitIntoList(text, separators, *list, false);
    return list;
}

}  // namespace wrenfold
