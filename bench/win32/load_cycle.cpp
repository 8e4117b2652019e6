// wrenfold-load-cycle: what one LoadLibrary/FreeLibrary cycle of Wrenfold.dll
// costs beside one of an empty DLL built with the same compilers, measured in
// one run, the two interleaved so that both see the same machine.
//
//   wrenfold-load-cycle [--host] [CYCLES]
//
// Both DLLs are taken from the folder of this program. With --host the
// system DLLs that Wrenfold.dll imports beyond kernel32 (user32, shell32) are
// loaded first and kept, as an installer host has them; without it every
// cycle of Wrenfold.dll loads and frees them too.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string ProgramFolder() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, n);
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to, const LARGE_INTEGER& frequency) {
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// One cycle; false when the DLL did not load.
bool Cycle(const std::string& path, double& seconds, const LARGE_INTEGER& frequency) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) return false;
    FreeLibrary(module);
    QueryPerformanceCounter(&end);
    seconds += Seconds(start, end, frequency);
    return true;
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
        LoadLibraryA("user32.dll");
        LoadLibraryA("shell32.dll");
    }
    const std::string folder = ProgramFolder();
    const std::string wrenfold = folder + "Wrenfold.dll";
    const std::string empty = folder + "WrenfoldEmpty.dll";
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    double wrenfoldSeconds = 0, emptySeconds = 0, ignored = 0;
    // One cycle each first: the first load of anything reads its files.
    if (!Cycle(wrenfold, ignored, frequency) || !Cycle(empty, ignored, frequency)) {
        std::fprintf(stderr, "wrenfold-load-cycle: cannot load %s or %s\n", wrenfold.c_str(), empty.c_str());
        return 1;
    }
    for (int i = 0; i < cycles; ++i) {
        Cycle(wrenfold, wrenfoldSeconds, frequency);
        Cycle(empty, emptySeconds, frequency);
    }
    const double a = 1000 * wrenfoldSeconds / cycles;
    const double b = 1000 * emptySeconds / cycles;
    std::printf("%s, %d cycles each\n", host ? "user32 and shell32 kept loaded (--host)" : "nothing preloaded", cycles);
    std::printf("Wrenfold.dll       %8.3f ms per load and unload\n", a);
    std::printf("WrenfoldEmpty.dll  %8.3f ms per load and unload\n", b);
    std::printf("ratio              %8.2f\n", a / b);
    return 0;
}
