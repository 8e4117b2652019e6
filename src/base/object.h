#pragma once

namespace wrenfold {

// Root of the class hierarchy: everything a list may own derives from it, so
// an owning list can free what it holds through one virtual destructor.
// Destructors here are noexcept, as every C++ destructor is by default: a
// failure inside one cannot propagate to whoever frees the object (it ends
// the process instead), so destructors do nothing that can fail, and work
// that can fail is done before an object is freed.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

}  // namespace wrenfold
