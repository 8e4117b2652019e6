// The seam's calls that tests may replace: each goes to a stand-in when one
// is installed, otherwise to the system's own (os.h).
#include "platform/os.h"
#include "platform/test_hooks.h"

namespace wrenfold::platform {

namespace {
// Keeps one pointer for each replaceable call, or one table for the library calls, and tests it
// for null on each call, so setting or clearing it takes effect at the next call. The two registry
// hooks do not replace the system: one can fail a query before it gets there, the other only
// watches a close. The pointers are process-wide and have no lock, so set them while no other
// thread makes these calls.
testing::LeadBytePredicate LeadByteOverride = nullptr;
testing::HelpViewer HelpViewerOverride = nullptr;
const testing::LibraryCalls* LibraryOverride = nullptr;
testing::RegistryQueryFault QueryFault = nullptr;
testing::RegistryCloseObserver CloseObserver = nullptr;
testing::ModuleFileNameSource ModuleFileNameOverride = nullptr;
}  // namespace

namespace testing {
void SetLeadBytePredicate(LeadBytePredicate predicate) { LeadByteOverride = predicate; }
void SetHelpViewer(HelpViewer viewer) { HelpViewerOverride = viewer; }
// Only the address is kept, so the table must live until another one or null is set.
void SetLibraryCalls(const LibraryCalls* calls) { LibraryOverride = calls; }
void SetRegistryQueryFault(RegistryQueryFault fault) { QueryFault = fault; }
void SetRegistryCloseObserver(RegistryCloseObserver observer) { CloseObserver = observer; }
void SetModuleFileNameSource(ModuleFileNameSource source) { ModuleFileNameOverride = source; }
}  // namespace testing

LibHandle LoadLibraryFile(const std::string& name) {
    // Load, lookup and free share one table: a handle must go back to the side that gave it, so do
    // not switch tables while a library is loaded.
    return LibraryOverride != nullptr ? LibraryOverride->Load(name) : os::LoadLibraryFile(name);
}

void* GetProcAddress(LibHandle handle, const std::string& name) {
    return LibraryOverride != nullptr ? LibraryOverride->GetProc(handle, name) : os::GetProcAddress(handle, name);
}

bool FreeLibrary(LibHandle handle) {
    return LibraryOverride != nullptr ? LibraryOverride->Free(handle) : os::FreeLibrary(handle);
}

long QueryRegistryValue(RegKey key, const std::string& name, std::uint32_t* type, std::uint8_t* data,
                        std::uint32_t* size) {
    if (QueryFault != nullptr) {
        // The second argument is false when the caller asks for type and size alone, so either
        // step of a two-step read can be made to fail. On a fault the outputs stay unwritten.
        const long fault = QueryFault(name, data != nullptr);
        if (fault != kErrorSuccess) return fault;
    }
    return os::QueryRegistryValue(key, name, type, data, size);
}

long CloseRegistryKey(RegKey key) {
    // Runs before the close, so it also sees a key whose close then fails.
    if (CloseObserver != nullptr) CloseObserver(key);
    return os::CloseRegistryKey(key);
}

bool IsLeadByte(std::uint8_t byte) {
    return LeadByteOverride != nullptr ? LeadByteOverride(byte) : os::IsLeadByte(byte);
}

std::uint32_t OwnModuleFileName(char* buffer, std::uint32_t size) {
    return ModuleFileNameOverride != nullptr ? ModuleFileNameOverride(buffer, size)
                                             : os::OwnModuleFileName(buffer, size);
}

bool ShowHelp(WindowHandle window, const std::string& helpFile, std::uint32_t command, std::uintptr_t data) {
    return HelpViewerOverride != nullptr ? HelpViewerOverride(window, helpFile, command, data)
                                         : os::ShowHelp(window, helpFile, command, data);
}

}  // namespace wrenfold::platform
