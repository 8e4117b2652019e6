#include "base/component.h"

#include <algorithm>

namespace wrenfold {

TComponent::TComponent(TComponent* owner) : Owner_(owner) {
    if (Owner_ != nullptr) Owner_->Owned_.push_back(this);
}

TComponent::~TComponent() {
    // Each owned component leaves the list before it is freed.
    while (!Owned_.empty()) {
        TComponent* child = Owned_.back();
        Owned_.pop_back();
        child->Owner_ = nullptr;
        delete child;
    }
    if (Owner_ != nullptr) Owner_->Remove(this);
}

void TComponent::Remove(TComponent* child) {
    Owned_.erase(std::remove(Owned_.begin(), Owned_.end(), child), Owned_.end());
}

}  // namespace wrenfold
