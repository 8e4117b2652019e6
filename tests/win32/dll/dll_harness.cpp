/*
 * Sets up and tears down what the DLL tests need outside the DLL: the per-user registry value read
 * as the mail client's command line, and folders on disk. The setup helpers drop their errors, so
 * a failed step shows up only in the test that relies on it. A small assembly thunk calls an
 * export and measures the stack afterwards.
 */
#include "dll_harness.h"

#include <filesystem>

#include "test_support.h"

// cdecl: CallWithOneArgument(function, argument, leftOnStack) -> result.
// ebx keeps the stack pointer from before the push, so the difference after
// the call is what the callee did not remove.
extern "C" std::int32_t CallWithOneArgument(void* function, std::uint32_t argument, std::int32_t* leftOnStack);
// After the push of ebx, the function is at 8(%ebx), its argument at 12 and leftOnStack at 16. A
// callee that removes its argument gives 0, one that leaves it gives 4. Restoring esp from ebx
// makes both cases return correctly, with the callee's result still in eax.
asm(".text\n"
    ".globl _CallWithOneArgument\n"
    "_CallWithOneArgument:\n"
    "    pushl %ebx\n"
    "    movl %esp, %ebx\n"
    "    pushl 12(%ebx)\n"
    "    call *8(%ebx)\n"
    "    movl %ebx, %ecx\n"
    "    subl %esp, %ecx\n"
    "    movl 16(%ebx), %edx\n"
    "    movl %ecx, (%edx)\n"
    "    movl %ebx, %esp\n"
    "    popl %ebx\n"
    "    ret\n");

namespace wrenfold::dlltest {

namespace {
constexpr const char* kCommandLineKey = "SOFTWARE\\Qualcomm\\Eudora\\CommandLine";
}

std::string DllPath() { return testing_support::BinDir() + "\\Wrenfold.dll"; }

void SetCommandLine(const std::optional<std::string>& value, DWORD type) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kCommandLineKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return;
    }
    // The key exists by now even for nullopt, so that case is a key without the value, unlike
    // RemoveCommandLineKey.
    if (value.has_value()) {
        // Text is stored with its terminating NUL, a REG_DWORD as its bare 4 bytes.
        RegSetValueExA(key, "current", 0, type, reinterpret_cast<const BYTE*>(value->c_str()),
                       static_cast<DWORD>(type == REG_DWORD ? value->size() : value->size() + 1));
    } else {
        RegDeleteValueA(key, "current");
    }
    RegCloseKey(key);
}

void RemoveCommandLineKey() { RegDeleteTreeA(HKEY_CURRENT_USER, kCommandLineKey); }

void MakeFolder(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
}

void RemoveFolderTree(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::int32_t CallMeasuringStack(void* function, std::uint32_t argument, std::int32_t* leftOnStack) {
    return CallWithOneArgument(function, argument, leftOnStack);
}

}  // namespace wrenfold::dlltest
