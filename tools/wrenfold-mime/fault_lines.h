#pragma once

// The lines that report an input's faults on standard error, as
// wrenfold-conv writes its own: the first 10 of each input, then how many
// more there were, unless every one is asked for.

#include <cstdint>
#include <string>
#include <string_view>

namespace wrenfold::mime_tool {

class TFaultLines {
public:
    static constexpr std::int64_t kShown = 10;

    explicit TFaultLines(bool all) : All_(all) {}

    // A new input, by the name that the lines give it.
    void Begin(std::string name);
    // "NAME: byte OFFSET: MESSAGE"; `offset` -1 for a fault without a place.
    void Fault(std::int64_t offset, std::string_view message);
    // The count of those not shown, if any.
    void End();

    const std::string& Name() const { return Name_; }
    // This input's faults, and every input's.
    std::int64_t InInput() const { return InInput_; }
    std::int64_t Total() const { return Total_; }

private:
    bool All_;
    std::string Name_;
    std::int64_t InInput_ = 0;
    std::int64_t Total_ = 0;
};

}  // namespace wrenfold::mime_tool
