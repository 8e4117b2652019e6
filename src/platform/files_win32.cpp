#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.h"

namespace wrenfold::platform {

namespace {

struct TFileId {
    std::uint64_t Volume = 0;  // 0: not known
    std::uint8_t Index[16] = {};
};

// FILE_ID_INFO where the system gives it; Wine gives it for an inherited
// standard handle (without the volume), where GetFileInformationByHandle
// fails.
bool FileIdOf(HANDLE handle, TFileId& id) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    FILE_ID_INFO info{};
    if (::GetFileInformationByHandleEx(handle, FileIdInfo, &info, sizeof info)) {
        id.Volume = info.VolumeSerialNumber;
        std::memcpy(id.Index, info.FileId.Identifier, sizeof id.Index);
        return true;
    }
    BY_HANDLE_FILE_INFORMATION old{};
    if (!::GetFileInformationByHandle(handle, &old)) return false;
    id.Volume = old.dwVolumeSerialNumber;
    const std::uint64_t index = (std::uint64_t{old.nFileIndexHigh} << 32) | old.nFileIndexLow;
    std::memcpy(id.Index, &index, sizeof index);
    return true;
}

bool FileIdOf(const std::string& path, TFileId& id) {
    const HANDLE file = ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool found = FileIdOf(file, id);
    ::CloseHandle(file);
    return found;
}

// UTF-8 as the wide text that the system's W calls take; empty for bytes
// that are not UTF-8.
std::wstring WidePath(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int count =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (count <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(count), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          count);
    return wide;
}

int ErrnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_DISK_FULL: return ENOSPC;
    default: return EINVAL;
    }
}

bool SameId(const TFileId& a, const TFileId& b) {
    const bool volumes = a.Volume == b.Volume || a.Volume == 0 || b.Volume == 0;
    return volumes && std::memcmp(a.Index, b.Index, sizeof a.Index) == 0;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
    TFileId first;
    TFileId second;
    return FileIdOf(a, first) && FileIdOf(b, second) && SameId(first, second);
}

bool StandardInputIsFile(const std::string& path) {
    TFileId input;
    TFileId file;
    return FileIdOf(::GetStdHandle(STD_INPUT_HANDLE), input) && FileIdOf(path, file) && SameId(input, file);
}

bool IsRegularFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
    // A device (NUL, COM1, or one that Wine maps from the host) is no disk file.
    const HANDLE file = ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool disk = ::GetFileType(file) == FILE_TYPE_DISK;
    ::CloseHandle(file);
    return disk;
}

bool ReadsBackOutput(std::FILE* input, std::FILE* output) {
    const int fd = ::_fileno(input);
    const auto in = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    const auto out = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(output)));
    if (in == INVALID_HANDLE_VALUE || ::GetFileType(in) != FILE_TYPE_DISK) return false;
    TFileId inId;
    TFileId outId;
    if (!FileIdOf(in, inId) || !FileIdOf(out, outId) || !SameId(inId, outId)) return false;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(in, &size)) return false;
    const long long position = ::_lseeki64(fd, 0, SEEK_CUR);
    return position < 0 || position < size.QuadPart;
}

bool ReaderHasGone(int error) {
    // The C runtime reports a pipe closed at its far end as EPIPE or, for
    // the other codes the system has for it, as EINVAL; the system's code
    // of its last failed call tells them apart.
    const unsigned long system = _doserrno;
    return error == EPIPE || system == ERROR_BROKEN_PIPE || system == ERROR_NO_DATA ||
           system == ERROR_PIPE_NOT_CONNECTED;
}

int MissingReason(const std::string& path) {
    struct _stat status {};
    if (::_stat(path.c_str(), &status) == 0) return 0;
    const int error = errno;
    // The C runtime's stat does not see devices (NUL); what the system opens
    // is there.
    const HANDLE file = ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return error;
    ::CloseHandle(file);
    return 0;
}

std::string ResolvedPath(const std::string& path) { return path; }

std::FILE* CreateOwnedFile(const std::string& path, std::string& reason) {
    // Open without FILE_SHARE_DELETE, as the C runtime opens files: no one
    // can remove it while this process lives, and the system closes it
    // however the process ends.
    const int fd = ::_open(path.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    std::FILE* file = fd < 0 ? nullptr : ::_fdopen(fd, "w+b");
    if (file == nullptr) {
        reason = std::strerror(errno);
        if (fd >= 0) ::_close(fd);
    }
    return file;
}

std::FILE* CreateNewFile(const std::string& path) {
    const std::wstring wide = WidePath(path);
    if (wide.empty()) {
        errno = EINVAL;
        return nullptr;
    }
    // CREATE_NEW fails on anything there; a device name (CON, NUL) is the
    // caller's to keep out, since the system opens the device for it.
    const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = ErrnoOf(::GetLastError());
        return nullptr;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        errno = EINVAL;
        return nullptr;
    }
    std::FILE* file = ::_fdopen(fd, "wb");
    if (file == nullptr) ::_close(fd);
    return file;
}

bool MakeFolder(const std::string& path) {
    const std::wstring wide = WidePath(path);
    if (wide.empty()) {
        errno = EINVAL;
        return false;
    }
    if (::CreateDirectoryW(wide.c_str(), nullptr)) return true;
    const DWORD error = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return true;
    }
    errno = error == ERROR_ALREADY_EXISTS ? ENOTDIR : ErrnoOf(error);
    return false;
}

bool RemoveIfAbandoned(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return false;
    }
    // Refused while the process that made it holds it open.
    return ::DeleteFileA(path.c_str()) != 0;
}

std::FILE* OpenIfAbandoned(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return nullptr;
    }
    // Shared for removal alone: refused while another process has it open,
    // and no other process may open it while this one holds it.
    const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = ::_fdopen(fd, "rb");
    if (file == nullptr) ::_close(fd);
    return file;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found{};
    const std::string pattern = (folder.empty() ? std::string(".\\") : folder) + "*";
    const HANDLE search = ::FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    return names;
}

std::string TemporaryFolder() {
    char folder[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathA(sizeof folder, folder);
    if (length == 0 || length > MAX_PATH) return ".\\";
    return std::string(folder, length);
}

unsigned long ProcessId() { return ::GetCurrentProcessId(); }

bool OverwriteFile(const std::string& path, std::FILE* contents, std::string& reason) {
    if (std::fflush(contents) != 0 || std::fseek(contents, 0, SEEK_SET) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    const int fd = ::_open(path.c_str(), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    char block[64 * 1024];
    long long total = 0;
    bool ok = true;
    while (ok) {
        const std::size_t got = std::fread(block, 1, sizeof block, contents);
        for (std::size_t done = 0; ok && done < got;) {
            const int wrote = ::_write(fd, block + done, static_cast<unsigned>(got - done));
            ok = wrote > 0;
            if (ok) done += static_cast<std::size_t>(wrote);
        }
        total += static_cast<long long>(got);
        if (got < sizeof block) {
            if (std::ferror(contents)) ok = false;
            break;
        }
    }
    ok = ok && ::_chsize_s(fd, total) == 0 && ::_commit(fd) == 0;
    if (!ok) reason = std::strerror(errno);
    if (::_close(fd) != 0 && ok) {
        reason = std::strerror(errno);
        ok = false;
    }
    return ok;
}

bool StandardStreamWasClosed(int fd) {
    const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    const HANDLE handle = ::GetStdHandle(which[fd]);
    bool open = handle != nullptr && handle != INVALID_HANDLE_VALUE && ::_get_osfhandle(fd) != -1;
    // Wine gives a stream that its shell had closed a handle that refuses
    // every write as invalid; writing nothing asks without a trace.
    DWORD written = 0;
    if (open && fd != 0 && !::WriteFile(handle, "", 0, &written, nullptr)) {
        open = ::GetLastError() != ERROR_INVALID_HANDLE;
    }
    if (open) return false;
    const int null = ::_open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (null >= 0 && null != fd) {
        ::_dup2(null, fd);
        ::_close(null);
    }
    return true;
}

std::string LocaleCharset() {
    const unsigned page = ::GetACP();
    switch (page) {
    case 1250: return "windows-1250";
    case 20127: return "us-ascii";
    case 65000: return "utf-7";
    case 65001: return "utf-8";
    default: break;
    }
    // ISO-8859-1 to -16 are code pages 28591 to 28606.
    if (page >= 28591 && page <= 28606) return "iso-8859-" + std::to_string(page - 28590);
    return "cp" + std::to_string(page);
}

}  // namespace wrenfold::platform
