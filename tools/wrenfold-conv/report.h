#pragma once

// The converter's lines on standard error, all through one buffered writer,
// and what it says about standard output at the end.

#include <functional>
#include <string>
#include <string_view>

namespace wrenfold::conv {

// A line kept with the others until the buffer fills or Flush: a run that
// meets a failure at every byte writes its messages in large pieces.
void Report(std::string_view line);

// One line at once, after every line kept before it.
void Complain(std::string_view line);

// The kept lines to standard error, after what the output holds: each
// message comes after the output converted before it.
void FlushMessages();

// While it lives, the output it names is flushed before the messages are.
class TOutputBeforeMessages {
public:
    explicit TOutputBeforeMessages(std::function<void()> flushOutput);
    ~TOutputBeforeMessages();
    TOutputBeforeMessages(const TOutputBeforeMessages&) = delete;
    TOutputBeforeMessages& operator=(const TOutputBeforeMessages&) = delete;
};

// The tool that speaks (wrenfold-conv unless set): the name that begins
// each line, the option that a usage error points to, and its status.
void SetTool(std::string_view name, std::string_view helpOption, int usageStatus);

// The usage status, after the line that says what is wrong.
int UsageError(const std::string& problem);

// A registry key as -l lists it and messages name it: the empty key as a
// shell takes it.
std::string KeyAsShown(const std::string& key);

// For a run that writes only to standard output: 1, after the message, when
// the system refused some of it.
int StandardOutputStatus();

}  // namespace wrenfold::conv
