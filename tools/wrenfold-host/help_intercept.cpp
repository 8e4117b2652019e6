/*
 * Overwrites the start of WinHelpA with a jump to a recorder that stores the arguments and answers
 * TRUE. The records gather in one list for the process, which the accessors read and empty and
 * Describe turns into text. InterceptWinHelp has to succeed before anything is recorded, and
 * nothing here puts the old bytes back.
 */
#include "help_intercept.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "host_record.h"

namespace wrenfold::host {

namespace {

std::vector<HelpCall> Calls;

BOOL WINAPI RecordWinHelpA(HWND window, LPCSTR file, UINT command, ULONG_PTR data) {
    HelpCall call;
    call.Window = reinterpret_cast<std::uintptr_t>(window);
    // A null file is recorded as empty text, so the two look the same in the record.
    call.File = file != nullptr ? file : "";
    call.Command = command;
    call.Data = data;
    if (data != 0) call.Topic = reinterpret_cast<const char*>(data);
    Calls.push_back(call);
    return TRUE;
}

}  // namespace

bool InterceptWinHelp(std::string& error) {
    HMODULE user32 = LoadLibraryA("user32.dll");
    if (user32 == nullptr) {
        error = "user32.dll not loaded";
        return false;
    }
    auto* target = reinterpret_cast<unsigned char*>(GetProcAddress(user32, "WinHelpA"));
    if (target == nullptr) {
        error = "user32.dll has no WinHelpA";
        return false;
    }
    DWORD old = 0;
    if (!VirtualProtect(target, 5, PAGE_EXECUTE_READWRITE, &old)) {
        error = "cannot make WinHelpA writable";
        return false;
    }
    // jmp rel32 to the recorder.
    const auto rel = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(&RecordWinHelpA) -
                                               reinterpret_cast<std::intptr_t>(target + 5));
    // Opcode and displacement fill the five bytes made writable. The displacement counts from the
    // byte after them, hence target + 5 in the subtraction.
    target[0] = 0xE9;
    std::memcpy(target + 1, &rel, sizeof rel);
    VirtualProtect(target, 5, old, &old);
    FlushInstructionCache(GetCurrentProcess(), target, 5);
    return true;
}

const std::vector<HelpCall>& RecordedHelpCalls() { return Calls; }
void ClearRecordedHelpCalls() { Calls.clear(); }

std::string Describe(const HelpCall& call) {
    // Holds just the fixed words and the numbers; path and topic have no length limit and go
    // straight into the string.
    char text[128];
    std::snprintf(text, sizeof text, "WinHelpA(window 0x%08lX, file ", static_cast<unsigned long>(call.Window));
    std::string out = text;
    // The file's path comes from the installer's variables, which hold
    // whatever the host was given.
    out += Quote(call.File);
    std::snprintf(text, sizeof text, ", command 0x%X, topic ", call.Command);
    out += text;
    out += Quote(call.Topic) + ")";
    return out;
}

}  // namespace wrenfold::host
