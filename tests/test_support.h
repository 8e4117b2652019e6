#pragma once

// Helpers shared by the test files.

#include <cstdint>
#include <string>
#include <vector>

namespace wrenfold::testing_support {

// The arguments main was given, before GoogleTest took its own.
void SaveArguments(int argc, char** argv);
const std::vector<std::string>& SavedArguments();

// Bytes as hex, for failure messages.
std::string Hex(const std::string& bytes);

// A fresh folder for one test, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // In the platform's own form (C:\... or Z:\... under Wine, /tmp/... natively).
    const std::string& Path() const { return Path_; }
    std::string Join(const std::string& name) const;

private:
    std::string Path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
void MakeDir(const std::string& path);

// Directory of the built binaries.
std::string BinDir();
std::string FixturesDir();

}  // namespace wrenfold::testing_support
