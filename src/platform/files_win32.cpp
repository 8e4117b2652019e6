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

bool SameId(const TFileId& a, const TFileId& b) {
    const bool volumes = a.Volume == b.Volume || a.Volume == 0 || b.Volume == 0;
    return volumes && std::memcmp(a.Index, b.Index, sizeof a.Index) == 0;
}

std::string LastErrorText() {
    const DWORD code = ::GetLastError();
    char* text = nullptr;
    const DWORD n =
        ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = n > 0 ? std::string(text, n) : "error " + std::to_string(code);
    if (text != nullptr) ::LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) {
        reason.pop_back();
    }
    return reason;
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

std::FILE* CreateNewFile(const std::string& path, std::string& reason) {
    const int fd = ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    std::FILE* file = fd < 0 ? nullptr : ::_fdopen(fd, "wb");
    if (file == nullptr) {
        reason = std::strerror(errno);
        if (fd >= 0) ::_close(fd);
    }
    return file;
}

bool MoveFileOver(const std::string& from, const std::string& to, std::string& reason) {
    // The target's attributes (read-only among them) are its permissions:
    // the new file takes them, as on Linux it takes the target's mode.
    const DWORD attributes = ::GetFileAttributesA(to.c_str());
    if (!::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        reason = LastErrorText();
        return false;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesA(to.c_str(), attributes);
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
