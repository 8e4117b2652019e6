// TDLL with the system's own libraries, as the load sections use it.
#include <windows.h>

#include <gtest/gtest.h>

#include "util/dll.h"

namespace wrenfold {
namespace {

TEST(TDLLWin32Test, Kernel32LoadsAndExportsFindFirstFileW) {
    TDLL dll(nullptr);
    dll.SetDllName("kernel32.dll");
    ASSERT_TRUE(dll.IsLoaded());
    void* entry = dll.GetProc("FindFirstFileW");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry, reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "FindFirstFileW")));
    EXPECT_NE(dll.GetProc("FindNextFileW"), nullptr);
    EXPECT_EQ(dll.GetProc("FindFirstFileWrenfold"), nullptr);
}

// The name goes to LoadLibraryA unchanged, so the system's search and its
// default extension apply.
TEST(TDLLWin32Test, NameWithoutExtensionLoadsThroughTheSystemsSearch) {
    TDLL dll(nullptr);
    dll.SetDllName("kernel32");
    EXPECT_TRUE(dll.IsLoaded());
}

TEST(TDLLWin32Test, MadeUpNameIsNotLoaded) {
    TDLL dll(nullptr);
    dll.SetDllName("wrenfold-made-up-library.dll");
    EXPECT_FALSE(dll.IsLoaded());
    EXPECT_EQ(dll.Handle(), 0u);
    EXPECT_EQ(dll.GetProc("FindFirstFileW"), nullptr);
}

}  // namespace
}  // namespace wrenfold
