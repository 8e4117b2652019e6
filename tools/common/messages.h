#pragma once

// A tool's lines on standard error, "TOOL: what happened", all through one
// buffered writer, each after the output written before it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace wrenfold::tools {

enum class TLineBytes : std::uint8_t {
    // The tool has shown the control bytes of what it quotes itself.
    AsWritten,
    // Every control byte of a line is shown as \xNN: for lines that carry
    // arguments and the system's texts as they came.
    ControlsShown,
};

// Whose lines these are; said once, before the first of them.
void SetMessageSource(std::string_view tool, TLineBytes bytes = TLineBytes::AsWritten);

// A line kept with the others until the buffer fills or Flush: a run that
// meets a failure at every byte writes its messages in large pieces.
void Report(std::string_view line);

// One line at once, after every line kept before it.
void Complain(std::string_view line);

// The kept lines to standard error, after what the output holds: each
// message comes after the output written before it.
void FlushMessages();

// While it lives, the output it names is flushed before the messages are.
class TOutputBeforeMessages {
public:
    explicit TOutputBeforeMessages(std::function<void()> flushOutput);
    ~TOutputBeforeMessages();
    TOutputBeforeMessages(const TOutputBeforeMessages&) = delete;
    TOutputBeforeMessages& operator=(const TOutputBeforeMessages&) = delete;
};

// What a usage error points to and returns: "-h" and kExitUsage unless a
// tool says otherwise (wrenfold-iconv's are iconv's).
void SetUsageHelp(std::string_view helpOption, int usageStatus);

// The usage status, after the line that says what is wrong and where help is.
int UsageError(std::string_view problem);

// For a run that writes only to standard output: 1, after the message, when
// the system refused some of it.
int StandardOutputStatus();

}  // namespace wrenfold::tools
