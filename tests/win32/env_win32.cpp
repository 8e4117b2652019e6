#include <windows.h>

#include "env.h"

namespace wrenfold::testing_support {

// _putenv_s keeps getenv current; the system's block is what a loaded DLL
// reads with GetEnvironmentVariableA.
void SetEnv(const std::string& name, const std::string& value) {
    ::_putenv_s(name.c_str(), value.c_str());
    ::SetEnvironmentVariableA(name.c_str(), value.c_str());
}

void UnsetEnv(const std::string& name) {
    ::_putenv_s(name.c_str(), "");
    ::SetEnvironmentVariableA(name.c_str(), nullptr);
}

}  // namespace wrenfold::testing_support
