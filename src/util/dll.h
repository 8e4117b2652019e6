#pragma once

#include <string>

#include "base/component.h"
#include "platform/handles.h"

namespace wrenfold {

// Holds at most one dynamically loaded library. Assigning DllName releases
// the previous library and loads the named one; a failed load shows only in
// IsLoaded.
class TDLL : public TComponent {
public:
    explicit TDLL(TComponent* owner);
    ~TDLL() override;

    const std::string& DllName() const { return DllName_; }
    void SetDllName(const std::string& name);
    bool IsLoaded() const { return IsLoaded_; }
    platform::LibHandle Handle() const { return Handle_; }
    // Null without a library or when it has no such export.
    void* GetProc(const std::string& name) const;

private:
    void Reload();
    void Unload();
    bool HoldsLibrary() const;

    platform::LibHandle Handle_ = 0;
    std::string DllName_;
    bool IsLoaded_ = false;
};

}  // namespace wrenfold
