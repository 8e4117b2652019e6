#pragma once

// The process's environment, as the libraries it loads see it.

#include <cstdlib>
#include <optional>
#include <string>

namespace wrenfold::testing_support {

// Both the C runtime's copy and the system's are changed: a library that
// reads the variable through the system (countlib on Windows) sees it too.
// An empty value removes the variable on Windows, so tests set only
// non-empty values.
void SetEnv(const std::string& name, const std::string& value);
void UnsetEnv(const std::string& name);

// Sets a variable (or, given no value, removes it) for one scope and puts
// back what was there before.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value) : Name_(std::move(name)) {
        if (const char* old = std::getenv(Name_.c_str())) Saved_ = old;
        if (value) {
            SetEnv(Name_, *value);
        } else {
            UnsetEnv(Name_);
        }
    }
    ~ScopedEnv() {
        if (Saved_) {
            SetEnv(Name_, *Saved_);
        } else {
            UnsetEnv(Name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string Name_;
    std::optional<std::string> Saved_;
};

}  // namespace wrenfold::testing_support
