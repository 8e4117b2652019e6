// wrenfold-load-cycle: what one LoadLibrary/FreeLibrary cycle of Wrenfold.dll
// costs beside the same cycle of two DLLs that do nothing: a plain C one
// (the C start-up of the same toolchain alone) and an empty C++ one (with
// the static C++ runtime that Wrenfold.dll carries). All three are measured
// in one run, interleaved cycle by cycle so that all see the same machine.
//
//   wrenfold-load-cycle [--host] [CYCLES]
//
// The DLLs are taken from the folder of this program. With --host the
// system DLLs that Wrenfold.dll imports beyond kernel32 and msvcrt (user32,
// shell32, advapi32) are loaded first and kept, as an installer host has
// them; without it every cycle of Wrenfold.dll loads and frees them too.
// The figures are medians over the cycles: on a shared machine a busy
// moment spoils a few cycles, not the figure.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string ProgramFolder() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, n);
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

struct TMeasured {
    const char* Name;
    std::string Path;
    std::vector<double> Seconds;
};

// One cycle; false when the DLL did not load.
bool Cycle(TMeasured& dll, const LARGE_INTEGER& frequency) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    HMODULE module = LoadLibraryA(dll.Path.c_str());
    if (module == nullptr) return false;
    FreeLibrary(module);
    QueryPerformanceCounter(&end);
    dll.Seconds.push_back(static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart));
    return true;
}

double MedianMs(std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    const std::size_t n = seconds.size();
    return 1000 * (n % 2 == 1 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2);
}

}  // namespace

int main(int argc, char** argv) {
    bool host = false;
    int cycles = 200;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--host") == 0) {
            host = true;
        } else {
            cycles = std::atoi(argv[i]);
        }
    }
    if (cycles <= 0) {
        std::fprintf(stderr, "usage: wrenfold-load-cycle [--host] [CYCLES]\n");
        return 2;
    }
    if (host) {
        for (const char* system : {"user32.dll", "shell32.dll", "advapi32.dll"}) LoadLibraryA(system);
    }
    const std::string folder = ProgramFolder();
    TMeasured dlls[] = {
        {"Wrenfold.dll", folder + "Wrenfold.dll", {}},
        {"WrenfoldEmpty.dll", folder + "WrenfoldEmpty.dll", {}},
        {"WrenfoldPlainC.dll", folder + "WrenfoldPlainC.dll", {}},
    };
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // One cycle each first, not counted: the first load of anything reads
    // its files.
    for (TMeasured& dll : dlls) {
        if (!Cycle(dll, frequency)) {
            std::fprintf(stderr, "wrenfold-load-cycle: cannot load %s\n", dll.Path.c_str());
            return 1;
        }
        dll.Seconds.clear();
    }
    for (int i = 0; i < cycles; ++i) {
        for (TMeasured& dll : dlls) Cycle(dll, frequency);
    }
    const double wrenfold = MedianMs(dlls[0].Seconds);
    const double empty = MedianMs(dlls[1].Seconds);
    const double plain = MedianMs(dlls[2].Seconds);
    std::printf("%s, %d cycles each, median\n",
                host ? "user32, shell32 and advapi32 kept loaded (--host)" : "nothing preloaded", cycles);
    for (const TMeasured& dll : dlls) {
        std::printf("%-20s %8.3f ms per load and unload\n", dll.Name, MedianMs(dll.Seconds));
    }
    std::printf("ratio to plain C    %8.2f\n", wrenfold / plain);
    std::printf("ratio to empty C++  %8.2f\n", wrenfold / empty);
    return 0;
}
