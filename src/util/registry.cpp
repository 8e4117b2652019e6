#include "util/registry.h"

#include <cstring>
#include <vector>

#include "base/exception.h"
#include "platform/platform.h"

namespace wrenfold {

namespace {

class OpenedKey {
public:
    explicit OpenedKey(platform::RegKey key) : Key_(key) {}
    ~OpenedKey() { platform::CloseRegistryKey(Key_); }
    OpenedKey(const OpenedKey&) = delete;
    OpenedKey& operator=(const OpenedKey&) = delete;
    platform::RegKey Get() const { return Key_; }

private:
    platform::RegKey Key_;
};

}  // namespace

std::string ReadRegStringDef(platform::RegKey root, const std::string& keyPath, const std::string& valueName,
                             const std::string& defaultText) {
    const std::string path = (!keyPath.empty() && keyPath[0] == '\\') ? keyPath.substr(1) : keyPath;
    platform::RegKey raw = 0;
    if (platform::OpenRegistryKey(root, path, platform::kKeyQueryValue | platform::kKeyEnumerateSubKeys, &raw) !=
        platform::kErrorSuccess) {
        return defaultText;
    }
    const OpenedKey key(raw);

    std::uint32_t type = 0;
    std::uint32_t size = 0;
    if (platform::QueryRegistryValue(key.Get(), valueName, &type, nullptr, &size) != platform::kErrorSuccess) {
        return defaultText;
    }
    // The value exists. Its size is asked again: it may have changed.
    if (platform::QueryRegistryValue(key.Get(), valueName, &type, nullptr, &size) != platform::kErrorSuccess ||
        size == 0) {
        return std::string();
    }
    std::vector<std::uint8_t> data(size);
    // A value that grew since the size query gives "more data": that is a
    // failed read, never a cut one.
    if (platform::QueryRegistryValue(key.Get(), valueName, &type, data.data(), &size) != platform::kErrorSuccess) {
        throw Exception(SubstituteArg("Failed to get data for '%s'", valueName));
    }
    if (type != platform::kRegSz && type != platform::kRegExpandSz) {
        throw Exception(SubstituteArg("Invalid data type for '%s'", valueName));
    }
    // Stored text need not end with a NUL: never read past the data.
    const std::size_t length = std::min<std::size_t>(size, data.size());
    const auto* begin = reinterpret_cast<const char*>(data.data());
    const void* nul = std::memchr(begin, '\0', length);
    return std::string(begin, nul != nullptr ? static_cast<const char*>(nul) - begin : length);
}

std::string ReadRegString(platform::RegKey root, const std::string& keyPath, const std::string& valueName) {
    return ReadRegStringDef(root, keyPath, valueName, std::string());
}

}  // namespace wrenfold
