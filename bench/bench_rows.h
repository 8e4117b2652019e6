#pragma once

// The benchmark's rows and its four implementations, shared by
// wrenfold-bench and by the test that checks every implementation's output
// on small inputs.

#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wrenfold::bench {

struct TRow {
    std::string Conversion;  // "utf8_to_utf16le"
    std::string Text;        // "ascii"
    std::string From;        // registry keys
    std::string To;
    std::string IconvFrom;  // glibc's and ICU's names
    std::string IconvTo;
};

// glibc's iconv(3) over the whole input in one call, and the one that ends
// the output; false where either fails.
bool RunIconv(iconv_t cd, const std::string& input, std::string& output, std::size_t& produced);

// Every row, in the order they are run.
std::vector<TRow> Rows();

// The row's input: the text in the row's source charset, `size` bytes
// (padded with spaces), the same for every implementation.
std::string InputFor(const TRow& row, std::size_t size);

// One implementation over one input, prepared once and then run any number
// of times; Output() is what the last Run made.
class TImplementation {
public:
    virtual ~TImplementation() = default;
    // False (with a reason) when the implementation cannot run the row.
    virtual bool Prepare(const TRow& row, const std::string& input, std::string& problem) = 0;
    virtual bool Run() = 0;
    virtual std::string Output() const = 0;
    // How it did the row, where it had a choice ("toUChars").
    virtual std::string Variant() const { return std::string(); }
};

// "classes", "bulk", "iconv", "icu".
std::vector<std::string> ImplementationNames();
// "bulk-scalar", "bulk-sse2", ...: the bulk path with the kernels of each
// instruction set the processor has (NewImplementation makes them too).
std::vector<std::string> BulkFormNames();
std::unique_ptr<TImplementation> NewImplementation(const std::string& name);

// Whether the implementation's output agrees with the classes' output for
// the row; the reason when it does not. The writer's UTF-7 departs from
// RFC 2152's usual form (comma encoded, a run of 3m+1 units ended with four
// characters, "-" at the end), so another encoder's UTF-7 cannot equal it
// byte for byte: there the check is that the UTF-7 reader reads the peer's
// bytes back to the same code units as the classes' bytes.
bool OutputAgrees(const TRow& row, const std::string& implementation, const std::string& output,
                  const std::string& expected, std::string& problem);

}  // namespace wrenfold::bench
