// Stand-ins for the Windows calls, with the same results.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits.h>
#include <map>
#include <memory>
#include <mutex>

#include "platform/os.h"
#include "platform/platform.h"
#include "platform/regfile.h"
#include "text/ascii.h"
#include "text/utf.h"

namespace wrenfold::platform {

bool IsWindows() { return false; }

namespace {
thread_local std::uint32_t LastErrorCode = 0;
}

std::uint32_t LastError() { return LastErrorCode; }
void SetLastError(std::uint32_t code) { LastErrorCode = code; }

std::uint32_t FileAttributes(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        SetLastError(static_cast<std::uint32_t>(errno));
        return kInvalidFileAttributes;
    }
    // Directory bit as on Windows; any other file reads as "normal" (0x80).
    return S_ISDIR(info.st_mode) ? kFileAttributeDirectory : 0x80u;
}

// --- Registry: read from a regedit export named by WRENFOLD_REGISTRY_FILE.

namespace {

struct OpenKey {
    std::shared_ptr<const regfile::Image> Image;
    std::string Path;  // full path, root name first
};

std::mutex RegistryLock;
std::map<RegKey, OpenKey> OpenKeys;
RegKey NextKey = 0x1000;

const char* RootName(RegKey root) {
    switch (root) {
    case kHKeyClassesRoot: return "HKEY_CLASSES_ROOT";
    case kHKeyCurrentUser: return "HKEY_CURRENT_USER";
    case kHKeyLocalMachine: return "HKEY_LOCAL_MACHINE";
    case kHKeyUsers: return "HKEY_USERS";
    case kHKeyCurrentConfig: return "HKEY_CURRENT_CONFIG";
    default: return nullptr;
    }
}

// The registry as the file holds it; null without a file (every key is
// missing) and for a file that is no registry export, which opens no key
// either, as a store the system cannot read (kErrorBadDb).
std::shared_ptr<const regfile::Image> LoadImage(long& error) {
    error = kErrorFileNotFound;
    const char* file = std::getenv("WRENFOLD_REGISTRY_FILE");
    if (file == nullptr || *file == '\0') return nullptr;
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        return std::make_shared<const regfile::Image>(regfile::Parse(bytes, file));
    } catch (const regfile::ParseError&) {
        error = kErrorBadDb;
        return nullptr;
    }
}

}  // namespace

long OpenRegistryKey(RegKey root, const std::string& path, std::uint32_t /*access*/, RegKey* key) {
    *key = 0;
    std::string full;
    {
        std::lock_guard<std::mutex> lock(RegistryLock);
        const auto parent = OpenKeys.find(root);
        if (parent != OpenKeys.end()) {
            full = parent->second.Path;
        } else if (const char* name = RootName(root)) {
            full = name;
        } else {
            return kErrorInvalidHandle;
        }
    }
    if (!path.empty()) full += "\\" + path;
    long error = kErrorSuccess;
    auto image = LoadImage(error);
    if (image == nullptr) return error;
    if (!image->HasKey(full)) return kErrorFileNotFound;
    std::lock_guard<std::mutex> lock(RegistryLock);
    *key = NextKey++;
    OpenKeys[*key] = OpenKey{std::move(image), std::move(full)};
    return kErrorSuccess;
}

long os::QueryRegistryValue(RegKey key, const std::string& name, std::uint32_t* type, std::uint8_t* data,
                            std::uint32_t* size) {
    OpenKey open;
    {
        std::lock_guard<std::mutex> lock(RegistryLock);
        const auto it = OpenKeys.find(key);
        if (it == OpenKeys.end()) return kErrorInvalidHandle;
        open = it->second;
    }
    const regfile::Value* value = open.Image->FindValue(open.Path, name);
    if (value == nullptr) return kErrorFileNotFound;
    if (type != nullptr) *type = value->Type;
    const auto needed = static_cast<std::uint32_t>(value->Data.size());
    if (data == nullptr) {
        if (size != nullptr) *size = needed;
        return kErrorSuccess;
    }
    if (size == nullptr) return kErrorInvalidParameter;
    if (*size < needed) {
        *size = needed;
        return kErrorMoreData;
    }
    if (needed != 0) std::memcpy(data, value->Data.data(), needed);
    *size = needed;
    return kErrorSuccess;
}

long os::CloseRegistryKey(RegKey key) {
    std::lock_guard<std::mutex> lock(RegistryLock);
    return OpenKeys.erase(key) == 1 ? kErrorSuccess : kErrorInvalidHandle;
}

// --- Messages: strerror stands in for the system's message table.

namespace {

// The codes that the stand-ins here set in the system's own numbering, where
// the C library's table gives the number another meaning (126 is ENOKEY).
const char* StandInMessage(std::uint32_t code) {
    switch (code) {
    case kErrorModNotFound: return "The specified module could not be found.";
    case kErrorBadDb: return "The configuration registry database is corrupt.";
    default: return nullptr;
    }
}

}  // namespace

std::uint32_t FormatSystemMessage(std::uint32_t flags, std::uint32_t code, char** buffer) {
    if ((flags & kFormatMessageAllocateBuffer) == 0 || buffer == nullptr) return 0;
    char text[256] = {};
    const int saved = errno;
    errno = 0;
    const char* message = StandInMessage(code);
    if (message == nullptr) message = ::strerror_r(static_cast<int>(code), text, sizeof text);
    errno = saved;
    // glibc answers every unknown code with "Unknown error N": that is no message.
    if (message == nullptr || std::strncmp(message, "Unknown error", 13) == 0) {
        SetLastError(static_cast<std::uint32_t>(kErrorMessageNotFound));
        return 0;
    }
    // Windows messages end with a line break; keep that shape.
    const std::size_t length = std::strlen(message) + 2;
    char* out = static_cast<char*>(std::malloc(length + 1));
    if (out == nullptr) return 0;
    std::snprintf(out, length + 1, "%s\r\n", message);
    *buffer = out;
    return static_cast<std::uint32_t>(length);
}

void FreeMessageBuffer(char* buffer) { std::free(buffer); }

// --- Libraries

LibHandle os::LoadLibraryFile(const std::string& name) {
    // dlopen("") would hand back the program itself; LoadLibraryA("") fails.
    void* handle = name.empty() ? nullptr : ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) SetLastError(static_cast<std::uint32_t>(kErrorModNotFound));
    return reinterpret_cast<LibHandle>(handle);
}

void* os::GetProcAddress(LibHandle handle, const std::string& name) {
    return ::dlsym(reinterpret_cast<void*>(handle), name.c_str());
}

bool os::FreeLibrary(LibHandle handle) { return ::dlclose(reinterpret_cast<void*>(handle)) == 0; }

// --- Text: no double-byte code page here.

bool os::IsLeadByte(std::uint8_t /*byte*/) { return false; }

int CompareTextLocale(std::string_view a, std::string_view b) { return text::CompareAsciiNoCase(a, b); }

// --- Standard streams

// POSIX streams carry bytes as they are.
void UseBinaryStandardStreams() {}
void UseLineFeedLineEnds() {}

// --- Process

std::uint32_t os::OwnModuleFileName(char* buffer, std::uint32_t size) {
    if (size == 0) return 0;
    std::string path;
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&OwnModuleFileName), &info) != 0 && info.dli_fname != nullptr &&
        std::strchr(info.dli_fname, '/') != nullptr) {
        char resolved[PATH_MAX];
        path = ::realpath(info.dli_fname, resolved) != nullptr ? resolved : info.dli_fname;
    } else {
        char exe[PATH_MAX];
        const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n > 0) path.assign(exe, static_cast<std::size_t>(n));
    }
    // As GetModuleFileNameA: cut to the buffer, NUL-terminated when it fits.
    const std::uint32_t n = path.size() < size ? static_cast<std::uint32_t>(path.size()) : size;
    std::memcpy(buffer, path.data(), n);
    if (n < size) buffer[n] = '\0';
    return n;
}

bool CommandLineArguments(std::vector<std::u16string>& arguments) {
    arguments.clear();
    // A C stream: an iostream would build a locale at every load.
    // Closed also when memory runs out while it is read.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen("/proc/self/cmdline", "rb"), std::fclose);
    if (in == nullptr) return false;
    std::string all;
    char block[4096];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, in.get())) > 0;) all.append(block, got);
    std::size_t start = 0;
    while (start < all.size()) {
        const auto end = all.find('\0', start);
        const auto stop = end == std::string::npos ? all.size() : end;
        // Arguments are bytes; what is not UTF-8 still arrives, as U+FFFD.
        arguments.push_back(text::Utf8ToUtf16Replacing(std::string_view(all).substr(start, stop - start)));
        start = stop + 1;
    }
    return true;
}

// --- Help: no viewer here; the call is reported.

bool os::ShowHelp(WindowHandle window, const std::string& helpFile, std::uint32_t command, std::uintptr_t data) {
    std::fprintf(stderr, "help: window %#llx, file \"%s\", command %#x", static_cast<unsigned long long>(window),
                 helpFile.c_str(), command);
    if (data != 0) std::fprintf(stderr, ", topic \"%s\"", reinterpret_cast<const char*>(data));
    std::fprintf(stderr, " (no help viewer on this platform)\n");
    return false;
}

}  // namespace wrenfold::platform
