#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/object.h"

namespace wrenfold {

// A component has an optional owner, which frees it; a Name and a Tag; and a
// design state that only an editing tool sets.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    TComponent* Owner() const { return Owner_; }
    std::int32_t ComponentCount() const { return static_cast<std::int32_t>(Owned_.size()); }

    const std::string& Name() const { return Name_; }
    void SetName(std::string name) { Name_ = std::move(name); }
    std::int32_t Tag() const { return Tag_; }
    void SetTag(std::int32_t tag) { Tag_ = tag; }

    bool Designing() const { return Designing_; }
    // For editing tools (and their tests) only.
    void SetDesigning(bool designing) { Designing_ = designing; }

private:
    void Remove(TComponent* child);

    TComponent* Owner_;
    std::vector<TComponent*> Owned_;
    std::string Name_;
    std::int32_t Tag_ = 0;
    bool Designing_ = false;
};

}  // namespace wrenfold
