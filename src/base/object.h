#pragma once

namespace wrenfold {

// Root of the class hierarchy: everything a list may own derives from it, so
// an owning list can free what it holds through one virtual destructor.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

}  // namespace wrenfold
