#pragma once

// The converter's lines on standard error, and what it says about standard
// output at the end.

#include <string>

namespace wrenfold::conv {

// One line on standard error, after what standard output holds.
void Complain(const std::string& line);

// The usage status, after the line that says what is wrong.
int UsageError(const std::string& problem);

// A registry key as -l lists it and messages name it: the empty key as a
// shell takes it.
std::string KeyAsShown(const std::string& key);

// For a run that writes only to standard output: 1, after the message, when
// the system refused some of it.
int StandardOutputStatus();

}  // namespace wrenfold::conv
