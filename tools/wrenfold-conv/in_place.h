#pragma once

// Where the converter's output goes: standard output; a file, written from
// its start; or, when the file is also an input, a temporary file whose
// contents are copied over the file's own at the end, so that no input is
// cut short before it has been read and the file stays itself (its links,
// owner and permissions).

#include <cstdio>
#include <string>
#include <vector>

#include "options.h"

namespace wrenfold::conv {

class TOutputTarget {
public:
    TOutputTarget() = default;
    ~TOutputTarget();
    TOutputTarget(const TOutputTarget&) = delete;
    TOutputTarget& operator=(const TOutputTarget&) = delete;

    // False, after the message, when the output cannot be opened.
    bool Open(const TOptions& options);

    std::FILE* File() const { return File_; }
    const std::string& Name() const { return Name_; }

    // Closes the output; a temporary file's contents replace the target's
    // when `replace` and are dropped otherwise. False, after the message,
    // when the output could not be completed.
    bool Finish(bool replace);

private:
    bool CreateTemporary();
    bool ReplaceTarget();

    std::FILE* File_ = nullptr;
    std::string Name_;
    std::string Target_;
    std::string Temporary_;
};

}  // namespace wrenfold::conv
