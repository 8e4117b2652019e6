// The real Windows calls.
#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <memory>

#include "platform/os.h"
#include "platform/platform.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace wrenfold::platform {

bool IsWindows() { return true; }

// On failure the result is INVALID_FILE_ATTRIBUTES, which has every bit set, so compare with it
// before testing single attribute bits.
std::uint32_t FileAttributes(const std::string& path) { return ::GetFileAttributesA(path.c_str()); }

long OpenRegistryKey(RegKey root, const std::string& path, std::uint32_t access, RegKey* key) {
    // Starts as null because *key is written whatever the result; the returned code, not
    // LastError(), tells whether the open worked.
    HKEY opened = nullptr;
    const LONG rc = ::RegOpenKeyExA(reinterpret_cast<HKEY>(root), path.c_str(), 0, access, &opened);
    *key = reinterpret_cast<RegKey>(opened);
    return rc;
}

long os::QueryRegistryValue(RegKey key, const std::string& name, std::uint32_t* type, std::uint8_t* data,
                            std::uint32_t* size) {
    DWORD t = 0;
    // Capacity on the way in, byte count on the way out. With null data the call only reports type
    // and size; a 4-byte buffer for a 10-byte value gives ERROR_MORE_DATA and a *size of 10.
    DWORD s = size != nullptr ? *size : 0;
    const LONG rc = ::RegQueryValueExA(reinterpret_cast<HKEY>(key), name.c_str(), nullptr, &t, data,
                                       size != nullptr ? &s : nullptr);
    if (type != nullptr) *type = t;
    if (size != nullptr) *size = s;
    return rc;
}

long os::CloseRegistryKey(RegKey key) { return ::RegCloseKey(reinterpret_cast<HKEY>(key)); }

std::uint32_t FormatSystemMessage(std::uint32_t flags, std::uint32_t code, char** buffer) {
    // The flags must include FORMAT_MESSAGE_ALLOCATE_BUFFER: only then does Windows take this
    // argument as the address of a pointer to fill, and the size 0 as a minimum allocation. The
    // text is released through FreeMessageBuffer.
    return ::FormatMessageA(flags, nullptr, code, 0, reinterpret_cast<LPSTR>(buffer), 0, nullptr);
}

void FreeMessageBuffer(char* buffer) { ::LocalFree(buffer); }

std::uint32_t LastError() { return ::GetLastError(); }
void SetLastError(std::uint32_t code) { ::SetLastError(code); }

LibHandle os::LoadLibraryFile(const std::string& name) {
    return reinterpret_cast<LibHandle>(::LoadLibraryA(name.c_str()));
}

void* os::GetProcAddress(LibHandle handle, const std::string& name) {
    return reinterpret_cast<void*>(::GetProcAddress(reinterpret_cast<HMODULE>(handle), name.c_str()));
}

// Addresses obtained from GetProcAddress must not be called once the last reference to the library
// is gone.
bool os::FreeLibrary(LibHandle handle) { return ::FreeLibrary(reinterpret_cast<HMODULE>(handle)) != 0; }

bool os::IsLeadByte(std::uint8_t byte) { return ::IsDBCSLeadByte(byte) != 0; }

int CompareTextLocale(std::string_view a, std::string_view b) {
    // Explicit lengths let the views go without a terminating NUL.
    const int rc = ::CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                                    b.data(), static_cast<int>(b.size()));
    // CompareStringA answers 1, 2 or 3, and CSTR_EQUAL is 2: "a" against "B" gives 1 - 2 = -1.
    return rc - CSTR_EQUAL;
}

// A result equal to size means the path was cut to fit; 0 means failure.
std::uint32_t os::OwnModuleFileName(char* buffer, std::uint32_t size) {
    // __ImageBase is the base of whichever module this code is linked into.
    return ::GetModuleFileNameA(reinterpret_cast<HMODULE>(&__ImageBase), buffer, size);
}

bool CommandLineArguments(std::vector<std::u16string>& arguments) {
    // Cleared first, so a false return leaves the list empty.
    arguments.clear();
    int count = 0;
    // Released also when memory runs out while it is copied.
    const std::unique_ptr<LPWSTR, HLOCAL (*)(HLOCAL)> vector(::CommandLineToArgvW(::GetCommandLineW(), &count),
                                                             [](HLOCAL memory) { return ::LocalFree(memory); });
    if (vector == nullptr) return false;
    for (int i = 0; i < count; ++i) {
        // wchar_t has 16 bits on Windows, which lets the text be read as char16_t. Each argument
        // is copied, as the array and its strings are one block that goes at return.
        arguments.emplace_back(reinterpret_cast<const char16_t*>(vector.get()[i]));
    }
    return true;
}

// In text mode the C runtime would write "\n" as "\r\n" and turn "\r\n" into "\n" on reading,
// altering the bytes passed through.
void UseBinaryStandardStreams() {
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
}

void UseLineFeedLineEnds() {
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

// What data holds depends on command: a number for some, the address of a string for others.
bool os::ShowHelp(WindowHandle window, const std::string& helpFile, std::uint32_t command, std::uintptr_t data) {
    return ::WinHelpA(reinterpret_cast<HWND>(window), helpFile.c_str(), command, data) != 0;
}

}  // namespace wrenfold::platform
