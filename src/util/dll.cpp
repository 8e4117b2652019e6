#include "util/dll.h"

#include "platform/platform.h"

namespace wrenfold {

namespace {
// Both 0 and -1 mean that no library is held.
constexpr platform::LibHandle kBadHandle = static_cast<platform::LibHandle>(-1);
}  // namespace

TDLL::TDLL(TComponent* owner) : TComponent(owner) {}

TDLL::~TDLL() { Unload(); }

bool TDLL::HoldsLibrary() const { return Handle_ != 0 && Handle_ != kBadHandle; }

void TDLL::SetDllName(const std::string& name) {
    DllName_ = name;
    Reload();
}

void TDLL::Reload() {
    // An editing tool shows the component without loading anything.
    if (!Designing()) {
        Unload();
        // Not loaded while the load runs, so that one that raises leaves
        // the truth behind.
        IsLoaded_ = false;
        Handle_ = platform::LoadLibraryFile(DllName_);
    }
    IsLoaded_ = HoldsLibrary();
}

void TDLL::Unload() {
    if (HoldsLibrary()) platform::FreeLibrary(Handle_);
    Handle_ = 0;
}

void* TDLL::GetProc(const std::string& name) const {
    if (!HoldsLibrary()) return nullptr;
    return platform::GetProcAddress(Handle_, name);
}

}  // namespace wrenfold
