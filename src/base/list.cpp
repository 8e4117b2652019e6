/*
 * Keeps untyped pointers in a vector behind signed 32-bit indexes. Each index is checked before
 * the storage is touched, so a bad one throws and leaves the list as it was.
 */
#include "base/list.h"

#include "base/exception.h"

namespace wrenfold {

void TList::CheckIndex(std::int32_t index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
}

void* TList::Items(std::int32_t index) const {
    CheckIndex(index);
    return Items_[static_cast<std::size_t>(index)];
}

void TList::SetItems(std::int32_t index, void* item) {
    CheckIndex(index);
    Items_[static_cast<std::size_t>(index)] = item;
}

std::int32_t TList::Add(void* item) {
    Items_.push_back(item);
    return Count() - 1;
}

void TList::Insert(std::int32_t index, void* item) {
    // Unlike CheckIndex, this accepts index == Count(), which appends.
    if (index < 0 || index > Count()) RaiseListIndexError(index);
    Items_.insert(Items_.begin() + index, item);
}

void TList::Delete(std::int32_t index) {
    CheckIndex(index);
    Items_.erase(Items_.begin() + index);
}

std::int32_t TList::IndexOf(const void* item) const {
    for (std::size_t i = 0; i < Items_.size(); ++i) {
        if (Items_[i] == item) return static_cast<std::int32_t>(i);
    }
    return -1;
}

// Swapping with an empty vector releases the storage, which clear() would keep.
void TList::Clear() { std::vector<void*>().swap(Items_); }

}  // namespace wrenfold
