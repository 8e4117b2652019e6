#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/object.h"

namespace wrenfold {

// Strings, each with an attached object reference (null unless set).
// Unsorted unless told otherwise, so Add appends. Finding by text compares
// without case (CompareTextNoCase). Clear and destruction drop the entries
// and free no attached object.
class TStringList : public TObject {
public:
    TStringList() = default;
    ~TStringList() override = default;

    std::int32_t Count() const { return static_cast<std::int32_t>(Entries_.size()); }

    // Out-of-range indexes raise the list-index error.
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

    // Sorted mode keeps entries in ascending order (CompareTextNoCase);
    // Add inserts in place, and Find searches by halving.
    bool Sorted() const { return Sorted_; }
    void SetSorted(bool sorted);
    // Sorted mode only: true when found; `index` is the place of the entry
    // or where it would be inserted.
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
    std::int32_t UpdateCount_ = 0;
    bool ChangedInUpdate_ = false;
};

}  // namespace wrenfold
