#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/object.h"

namespace wrenfold {

// What Add does with a text that a sorted list already holds.
enum class TDuplicates { Ignore, Accept, Error };

// Strings, each with an attached object reference (null unless set).
// Unsorted unless told otherwise, so Add appends. Finding by text compares
// without case (CompareTextNoCase). Clear and destruction drop the entries
// and free no attached object.
class TStringList : public TObject {
public:
    TStringList() = default;
    ~TStringList() override = default;

    std::int32_t Count() const { return static_cast<std::int32_t>(Entries_.size()); }

    // Out-of-range indexes raise the list-index error. A sorted list raises
    // "Operation not allowed on sorted list" for SetStrings and Insert, which
    // would put an entry out of its place.
    const std::string& Strings(std::int32_t index) const;
    void SetStrings(std::int32_t index, std::string text);
    TObject* Objects(std::int32_t index) const;
    void SetObjects(std::int32_t index, TObject* object);

    std::int32_t Add(std::string text);
    std::int32_t AddObject(std::string text, TObject* object);
    void Insert(std::int32_t index, std::string text);
    virtual void Delete(std::int32_t index);
    virtual void Clear();

    // First entry equal to `text` without case, or -1.
    std::int32_t IndexOf(std::string_view text) const;

    // Sorted mode keeps entries in ascending order of their bytes with the
    // ASCII letters folded: one total order, whatever bytes the texts hold
    // (a locale's order is not one across texts with and without non-ASCII
    // bytes, and halving needs one). Add inserts in place, following
    // Duplicates for a text already there; Find searches by halving.
    bool Sorted() const { return Sorted_; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return Duplicates_; }
    void SetDuplicates(TDuplicates duplicates) { Duplicates_ = duplicates; }
    // Sorted mode only: true when found; `index` is the place of the first
    // equal entry or where the text would be inserted.
    bool Find(std::string_view text, std::int32_t& index) const;

    // name=value entries: the key is the text before the first '='.
    std::string Names(std::int32_t index) const;
    std::string ValueFromIndex(std::int32_t index) const;
    std::int32_t IndexOfName(std::string_view name) const;
    std::string Values(std::string_view name) const;
    // First matching entry wins and keeps its place, rewritten as
    // name=value in the new letter case; an empty value removes the entry;
    // no match appends.
    void SetValue(std::string_view name, std::string_view value);

    // Change notifications wait while an update block is open and are sent
    // once when the outermost block closes, if anything changed.
    void BeginUpdate();
    void EndUpdate();
    std::int32_t UpdateCount() const { return UpdateCount_; }
    std::function<void()> OnChange;

protected:
    void Changed();

private:
    struct Entry {
        std::string Text;
        TObject* Object = nullptr;
    };

    void CheckIndex(std::int32_t index) const;
    void Sort();

    std::vector<Entry> Entries_;
    bool Sorted_ = false;
    TDuplicates Duplicates_ = TDuplicates::Ignore;
    std::int32_t UpdateCount_ = 0;
    bool ChangedInUpdate_ = false;
};

}  // namespace wrenfold
