#pragma once

// Which form of each mail kernel runs: the best that each kernel's list
// (base64/base64.h, quoted_printable/quoted_printable.h and encode.h) has
// at or below a choice of instruction set, among those the processor runs; a decoder
// and an encoder take the kernels of the process's choice (cpu/instruction_sets.h:
// WRENFOLD_BULK_FORM caps it, and so does a TScopedInstructionSet) as it
// is made. A new form is one line in its kernel's list; a new kernel one
// field here and one line in ForEachKernel.

#include "cpu/forms.h"
#include "mime/kernels/base64/base64.h"
#include "mime/kernels/quoted_printable/encode.h"
#include "mime/kernels/quoted_printable/quoted_printable.h"

namespace wrenfold::mime::kernels {

struct TKernels {
    cpu::TInstructionSet Set = cpu::TInstructionSet::Scalar;
    TDecodeBase64* DecodeBase64 = nullptr;
    TEncodeBase64* EncodeBase64 = nullptr;
    TDecodeQuotedPrintable* DecodeQuotedPrintableRun = nullptr;
    TEncodeQuotedPrintable* EncodeQuotedPrintableRun = nullptr;
};

// Every kernel: its name, its field and its forms. The dispatch fills the
// fields through it and nothing else, and the tests check every kernel
// through it.
template <class Visit>
void ForEachKernel(Visit&& visit) {
    visit("DecodeBase64", &TKernels::DecodeBase64, kDecodeBase64);
    visit("EncodeBase64", &TKernels::EncodeBase64, kEncodeBase64);
    visit("DecodeQuotedPrintableRun", &TKernels::DecodeQuotedPrintableRun, kDecodeQuotedPrintable);
    visit("EncodeQuotedPrintableRun", &TKernels::EncodeQuotedPrintableRun, kEncodeQuotedPrintable);
}

// The kernels for `set` (capped at what the processor has), and for the
// process's choice.
const TKernels& KernelsFor(cpu::TInstructionSet set);
const TKernels& ActiveKernels();

}  // namespace wrenfold::mime::kernels
