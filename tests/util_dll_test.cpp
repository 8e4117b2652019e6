// TDLL with a library whose loads and releases leave a trace: countlib
// appends "attach" or "detach" to the file named by WRENFOLD_COUNTLIB_LOG.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "base/component.h"
#include "env.h"
#include "platform/platform.h"
#include "platform/test_hooks.h"
#include "test_support.h"
#include "util/dll.h"
#include "util/syserror.h"

namespace wrenfold {
namespace {

using Lines = std::vector<std::string>;

// A full path, so the test does not depend on where the loader searches.
std::string Countlib() {
    return testing_support::BinDir() + (platform::IsWindows() ? "\\wrenfold-countlib.dll" : "/wrenfold-countlib.so");
}

// The tests count on no such file being there. Folder and extension match Countlib, so only the
// missing file makes the load fail.
std::string Unloadable() {
    return testing_support::BinDir() +
           (platform::IsWindows() ? "\\wrenfold-no-such-library.dll" : "/wrenfold-no-such-library.so");
}

// Gives each test a log of its own in a fresh folder, so the lines a test reads come from its own
// loads and releases.
class TDLLTest : public ::testing::Test {
protected:
    TDLLTest() : Log_(Dir_.Join("countlib.log")), Env_("WRENFOLD_COUNTLIB_LOG", Log_) {}

    // Reads the file anew at each call. A file that was never created reads as empty, so no lines
    // means that countlib was never loaded.
    Lines Log() const {
        std::istringstream in(testing_support::ReadFile(Log_));
        Lines lines;
        for (std::string line; std::getline(in, line);) {
            // ReadFile keeps the bytes as they are, so a "\r\n" ending would leave its '\r' on the
            // line.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    // The entry must be a function without arguments that returns int; nothing checks this.
    static int CallAnswer(void* entry) { return reinterpret_cast<int (*)()>(entry)(); }

private:
    // The order matters: members are built as declared, and Log_ needs Dir_ while Env_ needs Log_.
    // Destruction runs backwards, so the folder goes last.
    testing_support::TempDir Dir_;
    std::string Log_;
    testing_support::ScopedEnv Env_;
};

TEST_F(TDLLTest, NewComponentHoldsNoLibrary) {
    TDLL dll(nullptr);
    EXPECT_FALSE(dll.IsLoaded());
    EXPECT_EQ(dll.Handle(), 0u);
    EXPECT_EQ(dll.DllName(), "");
    EXPECT_EQ(dll.GetProc("CountlibAnswer"), nullptr);
    EXPECT_EQ(dll.GetProc(""), nullptr);
}

// The inner scope ends the component's life before the last check, which shows that the destructor
// releases the library.
TEST_F(TDLLTest, LoadsByFullPathAndFindsItsExports) {
    {
        TDLL dll(nullptr);
        dll.SetDllName(Countlib());
        EXPECT_EQ(dll.DllName(), Countlib());
        ASSERT_TRUE(dll.IsLoaded());
        EXPECT_NE(dll.Handle(), 0u);
        void* answer = dll.GetProc("CountlibAnswer");
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(CallAnswer(answer), 42);
        EXPECT_EQ(dll.GetProc("CountlibQuestion"), nullptr);
        // Export names are matched with case.
        EXPECT_EQ(dll.GetProc("countlibanswer"), nullptr);
        EXPECT_EQ(Log(), Lines{"attach"});
    }
    EXPECT_EQ(Log(), (Lines{"attach", "detach"}));
}

TEST_F(TDLLTest, UnloadableNameAfterALoadReleasesTheFirst) {
    TDLL dll(nullptr);
    dll.SetDllName(Countlib());
    ASSERT_TRUE(dll.IsLoaded());
    dll.SetDllName(Unloadable());
    // The old library is gone although the new one could not be loaded: the release does not wait
    // for a successful load.
    EXPECT_EQ(Log(), (Lines{"attach", "detach"}));
    EXPECT_FALSE(dll.IsLoaded());
    EXPECT_EQ(dll.Handle(), 0u);
    // The name is kept after a failed load, so DllName alone does not tell whether a library is
    // held.
    EXPECT_EQ(dll.DllName(), Unloadable());
    EXPECT_EQ(dll.GetProc("CountlibAnswer"), nullptr);
}

TEST_F(TDLLTest, SameNameTwiceReleasesOnceAndLoadsTwice) {
    {
        TDLL dll(nullptr);
        dll.SetDllName(Countlib());
        dll.SetDllName(Countlib());
        // The release has to come before the second load. Loaders count references, so loading
        // first would take the count from 1 to 2 and back to 1, and the log would show a single
        // "attach".
        EXPECT_EQ(Log(), (Lines{"attach", "detach", "attach"}));
        EXPECT_TRUE(dll.IsLoaded());
        EXPECT_NE(dll.GetProc("CountlibAnswer"), nullptr);
    }
    EXPECT_EQ(Log(), (Lines{"attach", "detach", "attach", "detach"}));
}

// Covers a missing file, an empty name and, at the end, a component that was never given a name.
TEST_F(TDLLTest, FailedLoadThenDestructionReleasesNothing) {
    for (const std::string& name : {Unloadable(), std::string()}) {
        SCOPED_TRACE("name \"" + name + "\"");
        TDLL dll(nullptr);
        dll.SetDllName(name);
        EXPECT_FALSE(dll.IsLoaded());
        EXPECT_EQ(dll.Handle(), 0u);
        EXPECT_EQ(dll.GetProc("CountlibAnswer"), nullptr);
    }
    { TDLL dll(nullptr); }
    EXPECT_EQ(Log(), Lines{});
}

// After a failed load the last error's text is about the library that was
// not found, natively as on Windows ("The specified module could not be
// found", Wine's "Module not found"), not the text of an unrelated code.
TEST_F(TDLLTest, FailedLoadLeavesAnErrorTextAboutTheLibrary) {
    TDLL dll(nullptr);
    dll.SetDllName(Unloadable());
    ASSERT_FALSE(dll.IsLoaded());
    // Fetched right after the failed load, since a later system call could replace the last error.
    std::string text = LastErrorText();
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Loaders word this differently, so any one of these phrases will do; the text was put in
    // lower case for the search.
    const bool aboutTheLibrary = text.find("module") != std::string::npos || text.find("librar") != std::string::npos ||
                                 text.find("shared object") != std::string::npos ||
                                 text.find("no such file") != std::string::npos;
    EXPECT_TRUE(aboutTheLibrary) << text;
}

// A platform loader may answer -1 for a failed load: that is no library
// either, so nothing is looked up in it and nothing released.
TEST(TDLLHandle, MinusOneMeansNoLibrary) {
    // Static, so that the lambdas can use the counters without a capture and still convert to
    // plain function pointers.
    static int lookups = 0;
    static int releases = 0;
    static const platform::testing::LibraryCalls kMinusOne = {
        [](const std::string&) { return static_cast<platform::LibHandle>(-1); },
        [](platform::LibHandle, const std::string&) -> void* {
            ++lookups;
            // A look-up that did reach the loader would give a non-null result, so the null
            // expected from GetProc below also proves it was not asked.
            return &lookups;
        },
        [](platform::LibHandle) {
            ++releases;
            return true;
        },
    };
    platform::testing::SetLibraryCalls(&kMinusOne);
    {
        TDLL dll(nullptr);
        dll.SetDllName("anything.dll");
        EXPECT_FALSE(dll.IsLoaded());
        // Handle passes on the loader's raw answer, so a caller must ask IsLoaded rather than
        // compare Handle with 0.
        EXPECT_EQ(dll.Handle(), static_cast<platform::LibHandle>(-1));
        EXPECT_EQ(dll.GetProc("Entry"), nullptr);
        dll.SetDllName("other.dll");  // the -1 of the first load is not released
        EXPECT_FALSE(dll.IsLoaded());
    }
    platform::testing::SetLibraryCalls(nullptr);
    EXPECT_EQ(lookups, 0);
    EXPECT_EQ(releases, 0);
}

// A load that fails by raising comes after the release of the library held
// before: the component is left holding none, and says so.
TEST(TDLLHandle, LoadThatRaisesLeavesNoLibraryReported) {
    static int loads = 0;
    static int releases = 0;
    static const platform::testing::LibraryCalls kSecondLoadRaises = {
        [](const std::string&) {
            // The first load succeeds and each later one raises.
            if (++loads > 1) throw std::bad_alloc();
            // An arbitrary value other than 0 and -1, the two that mean no library; the replaced
            // calls never use it as a pointer.
            return static_cast<platform::LibHandle>(0x1234);
        },
        [](platform::LibHandle, const std::string&) -> void* { return nullptr; },
        [](platform::LibHandle) {
            ++releases;
            return true;
        },
    };
    platform::testing::SetLibraryCalls(&kSecondLoadRaises);
    {
        TDLL dll(nullptr);
        dll.SetDllName("first.dll");
        ASSERT_TRUE(dll.IsLoaded());
        EXPECT_THROW(dll.SetDllName("second.dll"), std::bad_alloc);
        EXPECT_EQ(releases, 1);
        // Had the old handle stayed, the destructor would release 0x1234 a second time; the count
        // is checked again after the scope for that reason.
        EXPECT_EQ(dll.Handle(), 0u);
        EXPECT_FALSE(dll.IsLoaded());
    }
    platform::testing::SetLibraryCalls(nullptr);
    EXPECT_EQ(releases, 1);
}

TEST_F(TDLLTest, OwnerReleasesTheLibraryOfAnOwnedComponent) {
    auto owner = std::make_unique<TComponent>(nullptr);
    // The owner deletes this component, so the test must not, and the pointer is dead after the
    // reset.
    auto* dll = new TDLL(owner.get());
    dll->SetDllName(Countlib());
    ASSERT_TRUE(dll->IsLoaded());
    owner.reset();
    EXPECT_EQ(Log(), (Lines{"attach", "detach"}));
}

// In design state only the name is stored: with nothing loaded before, the handle stays 0 and the
// log stays empty.
TEST_F(TDLLTest, InDesignStateAnAssignmentLoadsNothing) {
    TDLL dll(nullptr);
    dll.SetDesigning(true);
    dll.SetDllName(Countlib());
    EXPECT_EQ(dll.DllName(), Countlib());
    EXPECT_FALSE(dll.IsLoaded());
    EXPECT_EQ(dll.Handle(), 0u);
    EXPECT_EQ(dll.GetProc("CountlibAnswer"), nullptr);
    EXPECT_EQ(Log(), Lines{});
}

// The library loaded before design state began stays, and IsLoaded follows
// the kept Handle; destruction still releases it.
TEST_F(TDLLTest, InDesignStateTheHeldLibraryIsKept) {
    {
        TDLL dll(nullptr);
        dll.SetDllName(Countlib());
        const platform::LibHandle handle = dll.Handle();
        dll.SetDesigning(true);
        dll.SetDllName(Unloadable());
        // Name and handle now disagree: DllName gives the new name while Handle, and so GetProc,
        // still belongs to countlib.
        EXPECT_EQ(dll.DllName(), Unloadable());
        EXPECT_EQ(dll.Handle(), handle);
        EXPECT_TRUE(dll.IsLoaded());
        EXPECT_NE(dll.GetProc("CountlibAnswer"), nullptr);
        EXPECT_EQ(Log(), Lines{"attach"});
    }
    EXPECT_EQ(Log(), (Lines{"attach", "detach"}));
}

TEST_F(TDLLTest, LeavingDesignStateTheNextAssignmentLoads) {
    TDLL dll(nullptr);
    dll.SetDesigning(true);
    dll.SetDllName(Countlib());
    dll.SetDesigning(false);
    dll.SetDllName(Countlib());
    EXPECT_TRUE(dll.IsLoaded());
    // A single "attach" shows that neither the assignment in design state nor leaving that state
    // loads anything. A load at either point would make the second assignment add "detach" and
    // another "attach".
    EXPECT_EQ(Log(), Lines{"attach"});
}

}  // namespace
}  // namespace wrenfold
