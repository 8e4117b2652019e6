#pragma once

// Standard output gathered in blocks: a listing is many short lines, and a
// call to the C library per line would be much of the run.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace wrenfold::asn1tool {

class TOutput {
public:
    explicit TOutput(std::FILE* file) : File_(file) { Buffer_.reserve(kBlock + 4096); }
    ~TOutput() { Flush(); }
    TOutput(const TOutput&) = delete;
    TOutput& operator=(const TOutput&) = delete;

    // The text the next line is built in; Commit hands it on.
    std::string& Line() { return Buffer_; }
    void Commit() {
        if (Buffer_.size() >= kBlock) Flush();
    }
    void Write(std::string_view text) {
        Buffer_.append(text);
        Commit();
    }
    // False once the system has refused anything; Error() says why.
    bool Flush();
    int Error() const { return Error_; }

private:
    static constexpr std::size_t kBlock = 64 * 1024;
    std::FILE* File_;
    std::string Buffer_;
    int Error_ = 0;
};

}  // namespace wrenfold::asn1tool
