#pragma once

// wrenfold-mime's command line.

#include <string>
#include <vector>

namespace wrenfold::mime_tool {

enum class TCommand { Base64, QP, Q, Header };

struct TOptions {
    TCommand Command = TCommand::Base64;
    bool Decode = false;
    bool KeepGoing = false;
    bool Binary = false;
    bool HaveCharset = false;
    bool System = false;
    std::string Charset = "utf-8";
    bool Help = false;
    bool Version = false;
    // FILEs for the body commands, TEXTs for header.
    std::vector<std::string> Inputs;
};

// What -h prints.
extern const char* const kHelp;

// 0 when the options are usable; otherwise the exit status, after the
// message.
int ParseOptions(int argc, char** argv, TOptions& options);

// The program's arguments, as UTF-8 where the system has them in wide
// characters.
std::vector<std::string> ArgumentsAsUtf8(int argc, char** argv);

}  // namespace wrenfold::mime_tool
