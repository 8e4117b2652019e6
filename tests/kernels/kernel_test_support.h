#pragma once

// What the kernels' tests share: a kernel's forms as test parameters (every
// form this processor runs, by cpu::FormsOf, so that a form is tested by
// being listed), output room of an exact size with guard bytes after it,
// and an input that is the prefix of a longer buffer, so that a form that
// writes past its room or reads past its input is seen without a
// sanitizer.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "cpu/forms.h"
#include "test_support.h"

namespace wrenfold::kernel_tests {

using testing_support::Hex;

// One form of a kernel: its name ("scalar", "avx512vbmi2"), its set and
// its function.
template <class F>
struct TFormCase {
    std::string Name;
    cpu::TInstructionSet Set;
    F* Function;
};

template <class F>
void PrintTo(const TFormCase<F>& form, std::ostream* os) {
    *os << form.Name;
}

template <class F, std::size_t N>
std::vector<TFormCase<F>> FormCases(const cpu::TForm<F> (&forms)[N]) {
    std::vector<TFormCase<F>> cases;
    for (const cpu::TForm<F>& form : cpu::FormsOf(forms))
        cases.push_back({cpu::FormName(form), form.Set, form.Function});
    return cases;
}

// For INSTANTIATE_TEST_SUITE_P: a case's name is its form's.
struct FormCaseName {
    template <class Info>
    std::string operator()(const Info& info) const {
        return info.param.Name;
    }
};

// The bytes of a register of the set: how far a form of it may look or
// stop short; 0 for the scalar forms.
std::size_t RegisterBytes(cpu::TInstructionSet set);

std::string Text(const std::uint8_t* from, const std::uint8_t* to);
// `text` `times` times over; each of its characters as a UTF-16LE unit.
std::string Repeat(const std::string& text, std::size_t times);
std::string Repeat2(const std::string& text, std::size_t times);

inline constexpr std::uint8_t kGuard = 0xEE;
inline constexpr std::size_t kGuardBytes = 64;

// `room` bytes for a form's output, guard bytes after them.
class TRoom {
public:
    explicit TRoom(std::size_t room) : Room_(room), Bytes_(room + kGuardBytes, kGuard) {}
    std::uint8_t* Begin() { return Bytes_.data(); }
    std::uint8_t* End() { return Bytes_.data() + Room_; }
    std::size_t Size() const { return Room_; }
    // Fails where a guard byte changed: where the form wrote past its room.
    ::testing::AssertionResult GuardsKept() const;

private:
    std::size_t Room_;
    std::vector<std::uint8_t> Bytes_;
};

// A form's input: `bytes`, followed in the same buffer by `after`, chosen
// by the test so that a form that read or took them would give another
// answer.
class TPrefix {
public:
    TPrefix(const std::string& bytes, const std::string& after);
    const std::uint8_t* Begin() const { return Buffer_.data(); }
    const std::uint8_t* End() const { return Buffer_.data() + Size_; }
    std::size_t Size() const { return Size_; }

private:
    std::size_t Size_;
    std::vector<std::uint8_t> Buffer_;
};

}  // namespace wrenfold::kernel_tests
