// The regedit export parser on any bytes: it raises ParseError with a line
// inside the file, or gives an image whose look-ups hold, and never crashes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/regfile.h"

using namespace wrenfold::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    const int lines = 1 + static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
    try {
        const regfile::Image image = regfile::Parse(bytes, "fuzz.reg");
        // The roots always exist, under either spelling.
        FUZZ_CHECK(image.HasKey("HKEY_CURRENT_USER") && image.HasKey("hkcu"), "");
        const regfile::Value* value = image.FindValue("HKCU\\SOFTWARE\\Qualcomm\\Eudora\\CommandLine", "current");
        if (value != nullptr) FUZZ_CHECK(image.HasKey("HKEY_CURRENT_USER\\Software\\Qualcomm"), "");
    } catch (const regfile::ParseError& e) {
        FUZZ_CHECK(e.Line() >= 1 && e.Line() <= lines,
                   std::string(e.what()) + " of " + std::to_string(lines) + " lines");
    }
    return 0;
}
