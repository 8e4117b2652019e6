#pragma once

// Records calls of user32's WinHelpA in this process instead of opening a
// help viewer: the function itself is patched, so the record is made
// whichever way a caller got its address (import table or GetProcAddress).

#include <cstdint>
#include <string>
#include <vector>

namespace wrenfold::host {

struct HelpCall {
    std::uintptr_t Window = 0;
    std::string File;
    std::uint32_t Command = 0;
    std::uintptr_t Data = 0;
    std::string Topic;  // the text at Data, for commands that pass one
};

// False (with a reason in `error`) when the function could not be patched.
bool InterceptWinHelp(std::string& error);
const std::vector<HelpCall>& RecordedHelpCalls();
void ClearRecordedHelpCalls();
std::string Describe(const HelpCall& call);

}  // namespace wrenfold::host
