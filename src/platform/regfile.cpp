// Placeholder until the parser lands.
#include "platform/regfile.h"
namespace wrenfold::platform::regfile {
ParseError::ParseError(const std::string& file, int line, const std::string& what)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + what), Line_(line) {}
bool Image::NoCaseLess::operator()(const std::string& a, const std::string& b) const { return a < b; }
bool Image::HasKey(const std::string&) const { return false; }
const Value* Image::FindValue(const std::string&, const std::string&) const { return nullptr; }
void Image::AddKey(const std::string&) {}
void Image::SetValue(const std::string&, const std::string&, Value) {}
Image Parse(const std::vector<std::uint8_t>&, const std::string&) { return Image(); }
}
