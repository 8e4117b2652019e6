#include <fcntl.h>
#include <langinfo.h>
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

std::FILE* CreateNewFile(const std::string& path, std::string& reason) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    std::FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (file == nullptr) {
        reason = std::strerror(errno);
        if (fd >= 0) ::close(fd);
    }
    return file;
}

bool MoveFileOver(const std::string& from, const std::string& to, std::string& reason) {
    struct stat target {};
    if (::stat(to.c_str(), &target) == 0) ::chmod(from.c_str(), target.st_mode & 07777);
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    reason = std::strerror(errno);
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
