#include "fault_lines.h"

#include <utility>

#include "messages.h"

namespace wrenfold::mime_tool {

void TFaultLines::Begin(std::string name) {
    Name_ = std::move(name);
    InInput_ = 0;
}

void TFaultLines::Fault(std::int64_t offset, std::string_view message) {
    ++InInput_;
    ++Total_;
    if (!All_ && InInput_ > kShown) return;
    std::string line = Name_ + ": ";
    if (offset >= 0) line += "byte " + std::to_string(offset) + ": ";
    line += message;
    // Kept with the others: a run that meets a fault at every byte writes
    // its lines in large pieces.
    tools::Report(line);
}

void TFaultLines::End() {
    if (!All_ && InInput_ > kShown) {
        tools::Report(Name_ + ": " + std::to_string(InInput_ - kShown) +
                      " more faults not shown (--all-errors shows every one)");
    }
    tools::FlushMessages();
}

}  // namespace wrenfold::mime_tool
