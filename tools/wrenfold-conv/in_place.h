#pragma once

// Where the converter's output goes: standard output; a file, written from
// its start; or, when the file is also an input, a new file beside it that
// takes its place only after a successful run, so that no input is cut
// short before it has been read.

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

    // Closes the output; a temporary file replaces the target when the run
    // `succeeded` and is removed otherwise. False, after the message, when
    // the output could not be completed.
    bool Finish(bool succeeded);

private:
    bool CreateTemporary();

    std::FILE* File_ = nullptr;
    std::string Name_;
    std::string Target_;
    std::string Temporary_;
};

}  // namespace wrenfold::conv
