#pragma once

#include <string>

#include "platform/handles.h"

namespace wrenfold {

// Text of a registry value, read only. A missing key or value gives the
// default; a value with no data gives empty text. Raises Exception with
// "Failed to get data for '%s'" or "Invalid data type for '%s'".
std::string ReadRegStringDef(platform::RegKey root, const std::string& keyPath, const std::string& valueName,
                             const std::string& defaultText);
std::string ReadRegString(platform::RegKey root, const std::string& keyPath, const std::string& valueName);

}  // namespace wrenfold
