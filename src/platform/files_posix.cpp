#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"

namespace wrenfold::platform {

namespace {
bool SameId(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }
}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && SameId(first, second);
}

bool StandardInputIsFile(const std::string& path) {
    struct stat input {};
    struct stat file {};
    return ::fstat(STDIN_FILENO, &input) == 0 && ::stat(path.c_str(), &file) == 0 && SameId(input, file);
}

bool IsRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool ReadsBackOutput(std::FILE* input, std::FILE* output) {
    struct stat in {};
    struct stat out {};
    const int fd = ::fileno(input);
    if (::fstat(fd, &in) != 0 || ::fstat(::fileno(output), &out) != 0) return false;
    if (!S_ISREG(in.st_mode) || !SameId(in, out)) return false;
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    return position < 0 || position < in.st_size;
}

bool ReaderHasGone(int error) { return error == EPIPE; }

int MissingReason(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? 0 : errno;
}

std::string ResolvedPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

std::FILE* CreateOwnedFile(const std::string& path, std::string& reason) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    // The lock goes with the process, however it ends.
    std::FILE* file = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? ::fdopen(fd, "w+b") : nullptr;
    if (file == nullptr) {
        reason = std::strerror(errno);
        ::close(fd);
        ::unlink(path.c_str());
    }
    return file;
}

bool RemoveIfAbandoned(const std::string& path) {
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != ::geteuid()) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened {};
    // Still the file that was looked at, and held by no one.
    const bool abandoned = ::fstat(fd, &opened) == 0 && SameId(named, opened) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    const bool removed = abandoned && ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

std::FILE* OpenIfAbandoned(const std::string& path) {
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != ::geteuid()) return nullptr;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat opened {};
    const bool abandoned = ::fstat(fd, &opened) == 0 && SameId(named, opened) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    std::FILE* file = abandoned ? ::fdopen(fd, "rb") : nullptr;
    if (file == nullptr) ::close(fd);
    return file;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

std::string TemporaryFolder() {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string folder = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder;
}

unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }

bool OverwriteFile(const std::string& path, std::FILE* contents, std::string& reason) {
    if (std::fflush(contents) != 0 || std::fseek(contents, 0, SEEK_SET) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    char block[64 * 1024];
    off_t total = 0;
    bool ok = true;
    while (ok) {
        const std::size_t got = std::fread(block, 1, sizeof block, contents);
        for (std::size_t done = 0; ok && done < got;) {
            const ssize_t wrote = ::write(fd, block + done, got - done);
            ok = wrote > 0;
            if (ok) done += static_cast<std::size_t>(wrote);
        }
        total += static_cast<off_t>(got);
        if (got < sizeof block) {
            if (std::ferror(contents)) ok = false;
            break;
        }
    }
    ok = ok && ::ftruncate(fd, total) == 0 && ::fsync(fd) == 0;
    if (!ok) reason = std::strerror(errno);
    if (::close(fd) != 0 && ok) {
        reason = std::strerror(errno);
        ok = false;
    }
    return ok;
}

bool StandardStreamWasClosed(int fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return false;
    // The lowest free descriptor is this one.
    const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
        ::dup2(null, fd);
        ::close(null);
    }
    return true;
}

std::FILE* CreateNewFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = error;
    }
    return file;
}

bool MakeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    const int error = errno;
    struct stat there {};
    if (error == EEXIST && ::stat(path.c_str(), &there) == 0 && S_ISDIR(there.st_mode)) return true;
    errno = error == EEXIST ? ENOTDIR : error;
    return false;
}

std::string LocaleCharset() {
    // Only for the question: the rest of the program keeps its locale.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = current != nullptr ? current : "C";
    // A locale that is not installed leaves the C locale, as iconv has it.
    std::setlocale(LC_CTYPE, "");
    const std::string codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, saved.c_str());
    return codeset;
}

}  // namespace wrenfold::platform
