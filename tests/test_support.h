#pragma once

// Helpers shared by the test files.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wrenfold {
class TStringList;
}

namespace wrenfold::testing_support {

// The arguments main was given, before GoogleTest took its own.
void SaveArguments(int argc, char** argv);
const std::vector<std::string>& SavedArguments();

// Bytes as hex, for failure messages.
std::string Hex(const std::string& bytes);

// `text` `times` times over.
std::string Repeat(std::string_view text, std::size_t times);

// Bytes of no pattern, as an attachment holds, the same for the same count.
std::string MailLikeBytes(std::size_t count);

// A parameterised case's name from its index and a text of its own: the
// text's letters and digits, every other byte as '_', cut to a length that
// keeps test lists legible. The index keeps names apart.
std::string CaseName(std::size_t index, const std::string& text);

// The list's texts in order.
std::vector<std::string> StringsOf(const TStringList& list);

// A fresh folder for one test, removed by the destructor.
class TempDir {
public:
    TempDir();
    // In `folder` rather than the system's temporary folder.
    explicit TempDir(const std::string& folder);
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

// The message of the exception of type E that `operation` raises, or a text
// that says it raised none, so that a comparison with the expected message
// fails legibly.
template <typename E>
std::string MessageOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const E& e) {
        return e.what();
    }
    return "(nothing raised)";
}

// While it lives, every registry query that reads a value's data fails as
// one does when the value grew after its size was asked (ERROR_MORE_DATA),
// and the keys closed meanwhile are counted.
class FailingRegistryDataRead {
public:
    FailingRegistryDataRead();
    ~FailingRegistryDataRead();
    FailingRegistryDataRead(const FailingRegistryDataRead&) = delete;
    FailingRegistryDataRead& operator=(const FailingRegistryDataRead&) = delete;
    int DataReads() const;
    int KeysClosed() const;
};

// Directory of the built binaries.
std::string BinDir();
std::string FixturesDir();

}  // namespace wrenfold::testing_support
