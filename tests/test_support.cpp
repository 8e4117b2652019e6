#include "test_support.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "base/stringlist.h"
#include "platform/platform.h"
#include "platform/test_hooks.h"

namespace wrenfold::testing_support {

namespace {
std::vector<std::string> Arguments;
}

void SaveArguments(int argc, char** argv) { Arguments.assign(argv, argv + argc); }

const std::vector<std::string>& SavedArguments() { return Arguments; }

std::string Repeat(std::string_view text, std::size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

std::string MailLikeBytes(std::size_t count) {
    std::string bytes;
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1103515245 + 12345;
        bytes += static_cast<char>(state >> 24);
    }
    return bytes;
}

std::string Hex(const std::string& bytes) {
    std::string out;
    char piece[4];
    for (const char c : bytes) {
        std::snprintf(piece, sizeof piece, "%02X ", static_cast<unsigned char>(c));
        out += piece;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

std::string CaseName(std::size_t index, const std::string& text) {
    std::string name = std::to_string(index) + "_";
    for (const char c : text.substr(0, 48)) {
        const auto u = static_cast<unsigned char>(c);
        name.push_back((u < 0x80 && std::isalnum(u)) ? c : '_');
    }
    return name;
}

std::vector<std::string> StringsOf(const TStringList& list) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
    return out;
}

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path().string()) {}

TempDir::TempDir(const std::string& folder) {
    std::random_device rd;
    const std::filesystem::path base = folder;
    for (;;) {
        auto candidate = base / ("wrenfold-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(candidate)) {
            Path_ = candidate.string();
            break;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(Path_, ec);
}

std::string TempDir::Join(const std::string& name) const { return (std::filesystem::path(Path_) / name).string(); }

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void MakeDir(const std::string& path) { std::filesystem::create_directories(path); }

namespace {
int FailedDataReads = 0;
int ClosedKeys = 0;
}  // namespace

FailingRegistryDataRead::FailingRegistryDataRead() {
    FailedDataReads = 0;
    ClosedKeys = 0;
    platform::testing::SetRegistryQueryFault([](const std::string&, bool withData) {
        if (!withData) return platform::kErrorSuccess;
        ++FailedDataReads;
        return platform::kErrorMoreData;
    });
    platform::testing::SetRegistryCloseObserver([](platform::RegKey) { ++ClosedKeys; });
}

FailingRegistryDataRead::~FailingRegistryDataRead() {
    platform::testing::SetRegistryQueryFault(nullptr);
    platform::testing::SetRegistryCloseObserver(nullptr);
}

int FailingRegistryDataRead::DataReads() const { return FailedDataReads; }
int FailingRegistryDataRead::KeysClosed() const { return ClosedKeys; }

namespace {

// Under Wine a Unix path is reached through drive Z:.
std::string HostPath(const std::string& unixPath) {
    if (!platform::IsWindows()) return unixPath;
    std::string path = "Z:" + unixPath;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

}  // namespace

std::string BinDir() { return HostPath(WRENFOLD_BIN_DIR); }
std::string FixturesDir() { return HostPath(WRENFOLD_FIXTURES_DIR); }

}  // namespace wrenfold::testing_support
