#pragma once

#include <cstdint>
#include <vector>

#include "base/object.h"

namespace wrenfold {

// An ordered list of untyped references. It never frees what they refer to.
class TList : public TObject {
public:
    TList() = default;
    ~TList() override = default;

    std::int32_t Count() const { return static_cast<std::int32_t>(Items_.size()); }
    std::int32_t Capacity() const { return static_cast<std::int32_t>(Items_.capacity()); }

    // Out-of-range indexes raise the list-index error.
    void* Items(std::int32_t index) const;
    void SetItems(std::int32_t index, void* item);

    std::int32_t Add(void* item);
    void Insert(std::int32_t index, void* item);
    // Later items move down by one.
    void Delete(std::int32_t index);
    std::int32_t IndexOf(const void* item) const;
    // Count and capacity become zero.
    void Clear();

private:
    void CheckIndex(std::int32_t index) const;

    std::vector<void*> Items_;
};

}  // namespace wrenfold
