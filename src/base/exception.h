#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace wrenfold {

// The base failure: a message text and a help context.
class Exception : public std::exception {
public:
    explicit Exception(std::string message, std::int32_t helpContext = 0)
        : Message_(std::move(message)), HelpContext_(helpContext) {}

    const std::string& Message() const noexcept { return Message_; }
    std::int32_t HelpContext() const noexcept { return HelpContext_; }
    const char* what() const noexcept override { return Message_.c_str(); }

private:
    std::string Message_;
    std::int32_t HelpContext_;
};

// Raised for an index outside a list.
class EListError : public Exception {
public:
    using Exception::Exception;
};

// Raised when a file stream cannot open or create its file.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// Puts `arg` in place of the first "%s" of `pattern`. The argument is text:
// a '%' inside it is copied, never read as a directive.
std::string SubstituteArg(std::string_view pattern, std::string_view arg);

[[noreturn]] void RaiseListIndexError(std::int32_t index);

}  // namespace wrenfold
