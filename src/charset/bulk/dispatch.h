#pragma once

// Which form of each bulk kernel runs. Each kernel's forms are listed once,
// in its operation's contract header under kernels/; the kernels of a
// choice of instruction set are the best form each list has at or below
// it, among those the processor runs (cpu/forms.h), chosen once for each
// set. A converter takes the kernels of the process's choice as it is made
// (cpu/instruction_sets.h: WRENFOLD_BULK_FORM caps it, and so does a
// TScopedInstructionSet).
//
// Every form of a kernel gives the same result as its scalar form, so the
// choice changes only the speed. A new form is its file and one line in
// its kernel's list, and every test of its operation runs it (they run
// over cpu::FormsOf); a new kernel is its folder, one field here and one
// line in ForEachKernel.

#include "charset/bulk/kernels/ascii_runs/ascii_runs.h"
#include "charset/bulk/kernels/single_byte/single_byte.h"
#include "charset/bulk/kernels/utf16_surrogates/utf16_surrogates.h"
#include "charset/bulk/kernels/utf16_swap/utf16_swap.h"
#include "charset/bulk/kernels/utf32/utf32.h"
#include "charset/bulk/kernels/utf7_read/utf7_read.h"
#include "charset/bulk/kernels/utf7_write/utf7_write.h"
#include "charset/bulk/kernels/utf8_check/utf8_check.h"
#include "charset/bulk/kernels/utf8_utf16/utf8_utf16.h"
#include "cpu/forms.h"
#include "cpu/instruction_sets.h"

namespace wrenfold::bulk_dispatch {

// The processor's sets as the bulk path's callers have named them.
using cpu::ActiveInstructionSet;
using cpu::InstructionSetForVariable;
using cpu::InstructionSetFromName;
using cpu::InstructionSetName;
using cpu::ProcessorHas;
using cpu::ProcessorHasAvx512Vbmi;
using cpu::ProcessorHasAvx512Vbmi2;
using cpu::SupportedInstructionSets;
using cpu::TInstructionSet;
using cpu::TScopedInstructionSet;

// The kernels of one choice.
struct TKernels {
    TInstructionSet Set = TInstructionSet::Scalar;

    // ASCII runs.
    ascii_runs::TRun* AsciiCopy = nullptr;
    ascii_runs::TRun* AsciiWiden = nullptr;
    ascii_runs::TRun* AsciiNarrow = nullptr;

    // Whole blocks of the pairs that carry most text.
    bulk_kernels::TSingleByteToUtf16* SingleByteToUtf16 = nullptr;
    bulk_kernels::TUtf16ToSingleByte* Utf16ToSingleByte = nullptr;
    bulk_kernels::TUtfToUtf* Utf8ToUtf16 = nullptr;
    bulk_kernels::TUtfToUtf* Utf16ToUtf8 = nullptr;

    // UTF-7 reading in windows of 64 bytes, and writing.
    bulk_utf7::TClassify* Utf7Classify = nullptr;
    bulk_utf7::TDirect* Utf7DirectBytes = nullptr;
    bulk_utf7::TDirect* Utf7DirectUnits = nullptr;
    bulk_utf7::TDecodeRun* Utf7DecodeRunUnits = nullptr;
    bulk_utf7::TDirectBlock* Utf7DirectBlock = nullptr;
    bulk_utf7::TEncode* Utf7EncodeUtf16 = nullptr;
    bulk_utf7::TEncode* Utf7EncodeUtf16Standard = nullptr;

    // The standard loops' checks of what the system's kernels may take, and
    // UTF-16LE to UTF-8 up to the first surrogate half.
    bulk_standard::TWellFormed* Utf8WellFormed = nullptr;
    bulk_standard::TUnitsBefore* UnitsBeforeSurrogate = nullptr;
    bulk_kernels::TUtfToUtf* Utf16ToUtf8Plain = nullptr;
    // UTF-16BE as the little-endian loops take it.
    bulk_standard::TSwapUnits* SwapUnits = nullptr;

    // UTF-32 to UTF-16LE and back, in either byte order.
    bulk_kernels::TUtf32ToUtf16* Utf32ToUtf16 = nullptr;
    bulk_kernels::TUtf16ToUtf32* Utf16ToUtf32 = nullptr;
};

// Every kernel: its name, its field and its forms. The dispatch fills the
// fields through it and nothing else, and the tests check every kernel
// through it.
template <class Visit>
void ForEachKernel(Visit&& visit) {
    visit("AsciiCopy", &TKernels::AsciiCopy, ascii_runs::kCopy);
    visit("AsciiWiden", &TKernels::AsciiWiden, ascii_runs::kWiden);
    visit("AsciiNarrow", &TKernels::AsciiNarrow, ascii_runs::kNarrow);
    visit("SingleByteToUtf16", &TKernels::SingleByteToUtf16, bulk_kernels::kSingleByteToUtf16);
    visit("Utf16ToSingleByte", &TKernels::Utf16ToSingleByte, bulk_kernels::kUtf16ToSingleByte);
    visit("Utf8ToUtf16", &TKernels::Utf8ToUtf16, bulk_kernels::kUtf8ToUtf16);
    visit("Utf16ToUtf8", &TKernels::Utf16ToUtf8, bulk_kernels::kUtf16ToUtf8);
    visit("Utf7Classify", &TKernels::Utf7Classify, bulk_utf7::kClassify);
    visit("Utf7DirectBytes", &TKernels::Utf7DirectBytes, bulk_utf7::kDirectBytes);
    visit("Utf7DirectUnits", &TKernels::Utf7DirectUnits, bulk_utf7::kDirectUnits);
    visit("Utf7DecodeRunUnits", &TKernels::Utf7DecodeRunUnits, bulk_utf7::kDecodeRunUnits);
    visit("Utf7DirectBlock", &TKernels::Utf7DirectBlock, bulk_utf7::kDirectBlock);
    visit("Utf7EncodeUtf16", &TKernels::Utf7EncodeUtf16, bulk_utf7::kEncodeUtf16);
    visit("Utf7EncodeUtf16Standard", &TKernels::Utf7EncodeUtf16Standard, bulk_utf7::kEncodeUtf16Standard);
    visit("Utf8WellFormed", &TKernels::Utf8WellFormed, bulk_standard::kUtf8WellFormed);
    visit("UnitsBeforeSurrogate", &TKernels::UnitsBeforeSurrogate, bulk_standard::kUnitsBeforeSurrogate);
    visit("Utf16ToUtf8Plain", &TKernels::Utf16ToUtf8Plain, bulk_kernels::kUtf16ToUtf8Plain);
    visit("SwapUnits", &TKernels::SwapUnits, bulk_standard::kSwapUnits);
    visit("Utf32ToUtf16", &TKernels::Utf32ToUtf16, bulk_kernels::kUtf32ToUtf16);
    visit("Utf16ToUtf32", &TKernels::Utf16ToUtf32, bulk_kernels::kUtf16ToUtf32);
}

// The kernels for `set` (capped at what the processor has).
const TKernels& KernelsFor(TInstructionSet set);

// The kernels of the process's choice (cpu::ActiveInstructionSet).
const TKernels& ActiveKernels();

}  // namespace wrenfold::bulk_dispatch
