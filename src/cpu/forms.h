#pragma once

// The forms of a kernel, listed once in its operation's contract header:
// the scalar form first, then each vector form in rising order of
// instruction set, with what it needs beyond its set. Pick gives the form
// that a choice of set runs (its dispatch's table of kernels is filled by
// it); FormsOf gives every form this processor can run, for the tests, the
// fuzz targets and the benchmark, so that a form is tested by being listed.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "cpu/instruction_sets.h"

namespace wrenfold::cpu {

// AVX-512 VBMI, or VBMI and VBMI2, on top of a form's set.
enum class TExtension : std::uint8_t { None, Vbmi, Vbmi2 };

template <class F>
struct TForm {
    TInstructionSet Set;
    F* Function;
    TExtension Needs = TExtension::None;
};

// Whether the processor has `set` and the extension.
bool Runs(TInstructionSet set, TExtension needs);

template <class F>
bool Runs(const TForm<F>& form) {
    return Runs(form.Set, form.Needs);
}

// The form that `set` runs: the last one listed at or below it that the
// processor runs (forms[0], the scalar one, where there is none).
template <class F, std::size_t N>
F* Pick(const TForm<F> (&forms)[N], TInstructionSet set) {
    F* picked = forms[0].Function;
    for (const TForm<F>& form : forms) {
        if (form.Set <= set && Runs(form)) picked = form.Function;
    }
    return picked;
}

// Every form listed that this processor runs, in the list's order.
template <class F, std::size_t N>
std::vector<TForm<F>> FormsOf(const TForm<F> (&forms)[N]) {
    std::vector<TForm<F>> runnable;
    for (const TForm<F>& form : forms) {
        if (Runs(form)) runnable.push_back(form);
    }
    return runnable;
}

// The kernels of every set, each set's capped at what the processor has:
// `Kernels` holds the set it was chosen for (Set) and a field for each
// kernel, which `forEach` visits as (name, field, forms); indexed by set.
inline constexpr std::size_t kInstructionSets = static_cast<std::size_t>(TInstructionSet::Avx512) + 1;

template <class Kernels, class ForEach>
std::array<Kernels, kInstructionSets> ChooseForEverySet(ForEach forEach) {
    std::array<Kernels, kInstructionSets> choices{};
    for (std::size_t s = 0; s < kInstructionSets; ++s) {
        Kernels& k = choices[s];
        k.Set = Capped(static_cast<TInstructionSet>(s));
        forEach([&](const char*, auto field, const auto& forms) { k.*field = Pick(forms, k.Set); });
    }
    return choices;
}

// "avx2", or "avx512vbmi2" for a form that needs an extension.
std::string FormName(TInstructionSet set, TExtension needs);
template <class F>
std::string FormName(const TForm<F>& form) {
    return FormName(form.Set, form.Needs);
}

}  // namespace wrenfold::cpu
