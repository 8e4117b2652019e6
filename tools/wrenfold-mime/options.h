#pragma once

// wrenfold-mime's command line.

#include <cstddef>
#include <string>
#include <vector>

namespace wrenfold::mime_tool {

enum class TCommand { Base64, QP, Q, Header, Message, Parts, Part, Extract };

struct TOptions {
    TCommand Command = TCommand::Base64;
    bool Decode = false;
    bool KeepGoing = false;
    bool AllErrors = false;
    // base64 and qp: LF line ends; base64: characters a line (0: one line).
    bool Lf = false;
    std::size_t Columns = 76;
    bool Binary = false;
    // header: the words' charset, the field's name before them.
    bool HaveCharset = false;
    std::string Charset = "utf-8";
    bool HaveField = false;
    std::string Field;
    bool System = false;
    // The commands that read messages.
    bool Mbox = false;
    bool HaveFallback = false;
    std::string Fallback = "windows-1252";
    bool Json = false;
    bool Text = false;
    std::string Folder = ".";
    std::string Number;
    bool Help = false;
    bool Version = false;
    // FILEs, or TEXTs for header.
    std::vector<std::string> Inputs;
};

// What -h prints.
extern const char* const kHelp;

// 0 when the options are usable; otherwise the exit status, after the
// message.
int ParseOptions(int argc, char** argv, TOptions& options);

// Whether the command reads messages (message, parts, part, extract).
bool ReadsMessages(TCommand command);

// The program's arguments, as UTF-8 where the system has them in wide
// characters.
std::vector<std::string> ArgumentsAsUtf8(int argc, char** argv);

}  // namespace wrenfold::mime_tool
