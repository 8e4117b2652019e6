#pragma once

// What parts, part and extract share: each input opened (a FILE, or
// standard input), fed to one message reader a block at a time, the
// reader's faults reported through the fault lines, and the exit status.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "fault_lines.h"
#include "messages.h"
#include "mime/message/reader.h"
#include "options.h"
#include "output.h"

namespace wrenfold::mime_tool {

inline constexpr std::size_t kReadBlock = 64 * 1024;

// `name` opened for reading ("-": standard input); null, after the
// message, when it cannot be. A file is closed by CloseInput.
std::FILE* OpenInput(const std::string& name, const std::string& shown, bool inputClosed);
void CloseInput(std::FILE* file);

// How an input's name appears in the lines.
std::string ShownInputName(const std::string& name);

mime::TReaderOptions ReaderOptionsOf(const TOptions& options);

// "byte N: part P: MESSAGE" for the fault lines.
std::string FaultText(const mime::TMessageFault& fault);

class TReaderRun : public mime::TMessageEvents {
public:
    TReaderRun(const TOptions& options, bool inputClosed);

    // Every input in turn; the exit status.
    int Run();

    void Fault(const mime::TMessageFault& fault) override;

protected:
    // Around each input, and each block fed (`offset` where it begins).
    virtual void InputBegin(const std::string& /*shown*/) {}
    virtual void InputEnd() {}
    virtual void BlockBegin(std::span<const std::uint8_t> /*block*/, std::int64_t /*offset*/) {}
    virtual void BlockEnd(std::int64_t /*fed*/) {}
    // False once the input need not be read on.
    virtual bool WantsMore() const { return true; }
    // After the last input, before standard output is finished.
    virtual void RunEnd() {}

    // A fault of the run itself (a file that cannot be written, ...).
    void Failure(std::int64_t offset, const std::string& message);
    bool MoreThanOneInput() const { return Options_.Inputs.size() > 1; }

    const TOptions& Options_;
    TOutput Output_;
    TFaultLines Lines_;
    bool Failed_ = false;

private:
    void ReadInput(const std::string& name);

    const bool InputClosed_;
    tools::TOutputBeforeMessages Order_;
    std::vector<std::uint8_t> Block_;
};

}  // namespace wrenfold::mime_tool
