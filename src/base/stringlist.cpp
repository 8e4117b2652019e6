/*
 * Stores strings with object references in one vector, and layers sorted lookup and name=value
 * access on top of it. Sort and Find must use the same ASCII-folded comparison, because halving
 * relies on that order. Edits report through Changed, which either calls the handler or, inside an
 * update block, leaves a flag for the outermost EndUpdate.
 */
#include "base/stringlist.h"

#include <algorithm>

#include "base/exception.h"
#include "base/text_compare.h"
#include "text/ascii.h"

namespace wrenfold {

namespace {

std::string_view KeyOf(std::string_view text) {
    // A text without '=' is returned whole, so IndexOfName skips such entries before asking for a
    // key.
    const auto eq = text.find('=');
    return eq == std::string_view::npos ? text : text.substr(0, eq);
}

}  // namespace

void TStringList::CheckIndex(std::int32_t index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
}

const std::string& TStringList::Strings(std::int32_t index) const {
    CheckIndex(index);
    return Entries_[static_cast<std::size_t>(index)].Text;
}

void TStringList::SetStrings(std::int32_t index, std::string text) {
    if (Sorted_) throw EListError("Operation not allowed on sorted list");
    CheckIndex(index);
    Entries_[static_cast<std::size_t>(index)].Text = std::move(text);
    Changed();
}

TObject* TStringList::Objects(std::int32_t index) const {
    CheckIndex(index);
    return Entries_[static_cast<std::size_t>(index)].Object;
}

void TStringList::SetObjects(std::int32_t index, TObject* object) {
    CheckIndex(index);
    Entries_[static_cast<std::size_t>(index)].Object = object;
    Changed();
}

std::int32_t TStringList::Add(std::string text) { return AddObject(std::move(text), nullptr); }

std::int32_t TStringList::AddObject(std::string text, TObject* object) {
    std::int32_t index = Count();
    // Find sets index whether or not it succeeds, so an accepted duplicate goes in front of its
    // equals. An unsorted list skips Find and keeps index at Count(), which appends.
    if (Sorted_ && Find(text, index)) {
        // The existing entry keeps its own object; the one passed in is not stored, and no change
        // is reported.
        if (Duplicates_ == TDuplicates::Ignore) return index;
        if (Duplicates_ == TDuplicates::Error) throw EListError("String list does not allow duplicates");
    }
    Entries_.insert(Entries_.begin() + index, Entry{std::move(text), object});
    Changed();
    return index;
}

void TStringList::Insert(std::int32_t index, std::string text) {
    if (Sorted_) throw EListError("Operation not allowed on sorted list");
    if (index < 0 || index > Count()) RaiseListIndexError(index);
    Entries_.insert(Entries_.begin() + index, Entry{std::move(text), nullptr});
    Changed();
}

void TStringList::Delete(std::int32_t index) {
    CheckIndex(index);
    Entries_.erase(Entries_.begin() + index);
    Changed();
}

void TStringList::Clear() {
    // Clearing an empty list sends no notification.
    if (Entries_.empty()) return;
    std::vector<Entry>().swap(Entries_);
    Changed();
}

std::int32_t TStringList::IndexOf(std::string_view text) const {
    // Sorted mode matches by ASCII folding; the scan below uses SameTextNoCase, which asks the
    // locale about non-ASCII texts.
    if (Sorted_) {
        std::int32_t index = 0;
        return Find(text, index) ? index : -1;
    }
    for (std::size_t i = 0; i < Entries_.size(); ++i) {
        if (SameTextNoCase(Entries_[i].Text, text)) return static_cast<std::int32_t>(i);
    }
    return -1;
}

void TStringList::Sort() {
    // Stable, so entries that differ only in letter case keep their earlier order.
    std::stable_sort(Entries_.begin(), Entries_.end(),
                     [](const Entry& a, const Entry& b) { return text::CompareAsciiNoCase(a.Text, b.Text) < 0; });
}

void TStringList::SetSorted(bool sorted) {
    // Only the step from unsorted to sorted reorders entries; switching off leaves them as they
    // are.
    if (sorted && !Sorted_) {
        Sort();
        Changed();
    }
    Sorted_ = sorted;
}

bool TStringList::Find(std::string_view text, std::int32_t& index) const {
    std::int32_t low = 0;
    std::int32_t high = Count() - 1;
    bool found = false;
    // Narrows to the first entry not less than the text. For "b" in a, B, b, c: mid 1 matches and
    // high becomes 0, then mid 0 is less and low becomes 1, the first equal entry.
    while (low <= high) {
        const std::int32_t mid = low + (high - low) / 2;
        const int c = text::CompareAsciiNoCase(Entries_[static_cast<std::size_t>(mid)].Text, text);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0) found = true;  // keep going left: the first equal entry
        }
    }
    index = low;
    return found;
}

std::string TStringList::Names(std::int32_t index) const {
    const std::string& text = Strings(index);
    const auto eq = text.find('=');
    return eq == std::string::npos ? std::string() : text.substr(0, eq);
}

std::string TStringList::ValueFromIndex(std::int32_t index) const {
    const std::string& text = Strings(index);
    const auto eq = text.find('=');
    // Cut at the first '=' only, so "a=b=c" gives the value "b=c".
    return eq == std::string::npos ? std::string() : text.substr(eq + 1);
}

std::int32_t TStringList::IndexOfName(std::string_view name) const {
    for (std::size_t i = 0; i < Entries_.size(); ++i) {
        const std::string_view text = Entries_[i].Text;
        if (text.find('=') == std::string_view::npos) continue;
        if (SameTextNoCase(KeyOf(text), name)) return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::string TStringList::Values(std::string_view name) const {
    const std::int32_t index = IndexOfName(name);
    // A missing name and a name with nothing after its '=' both give an empty string.
    return index < 0 ? std::string() : ValueFromIndex(index);
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
    const std::int32_t index = IndexOfName(name);
    if (value.empty()) {
        if (index >= 0) Delete(index);
        return;
    }
    // Joined before the list is changed, so name and value may be views into one of its entries.
    std::string text;
    text.reserve(name.size() + 1 + value.size());
    text.append(name).append("=").append(value);
    if (index >= 0) {
        SetStrings(index, std::move(text));
    } else {
        Add(std::move(text));
    }
}

void TStringList::BeginUpdate() { ++UpdateCount_; }

void TStringList::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored, which keeps the count from going
    // negative.
    if (UpdateCount_ == 0) return;
    if (--UpdateCount_ == 0 && ChangedInUpdate_) {
        // Cleared before the handler runs; otherwise an update block inside the handler would find
        // it still set and notify again with nothing changed.
        ChangedInUpdate_ = false;
        if (OnChange) OnChange();
    }
}

void TStringList::Changed() {
    if (UpdateCount_ > 0) {
        ChangedInUpdate_ = true;
        return;
    }
    if (OnChange) OnChange();
}

}  // namespace wrenfold
