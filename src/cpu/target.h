#pragma once

// The target attribute of each instruction set that a kernel is written
// for. A kernel is built for its set whatever the build's own target (the
// i686 DLL targets plain x86), and runs only where the probe of
// instruction_sets.h found the set, so each string here names no more than
// that probe checks.

#define WRENFOLD_TARGET_SSE2 [[gnu::target("sse2")]]
#define WRENFOLD_TARGET_SSSE3 [[gnu::target("sse2,ssse3")]]
// Haswell's level: AVX2 with BMI1, BMI2, LZCNT and POPCNT.
#define WRENFOLD_TARGET_AVX2 [[gnu::target("avx2,bmi,bmi2,lzcnt,popcnt")]]
// AVX-512 F and BW (with VL for the 128- and 256-bit forms of their
// instructions) on top of the AVX2 level.
#define WRENFOLD_TARGET_AVX512 [[gnu::target("avx2,bmi,bmi2,lzcnt,popcnt,avx512f,avx512bw,avx512vl")]]
// The same with VBMI (VPERMB, VPERMI2B), which ProcessorHasAvx512Vbmi
// reports apart: a kernel that uses it is chosen only where that is true.
#define WRENFOLD_TARGET_AVX512_VBMI [[gnu::target("avx2,bmi,bmi2,lzcnt,popcnt,avx512f,avx512bw,avx512vl,avx512vbmi")]]
// And VBMI2 (VPCOMPRESSB, VPCOMPRESSW), reported apart as well.
#define WRENFOLD_TARGET_AVX512_VBMI2 \
    [[gnu::target("avx2,bmi,bmi2,lzcnt,popcnt,avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2")]]

// A method written once as a template over a width wrapper (simd_*.h)
// cannot take its target attribute from its parameter: its header puts
// WRENFOLD_FORM_TARGET on each of its functions, and each form's file
// defines that as its set's attribute before it includes the header. Such
// a header holds its templates in an unnamed namespace, so that each form's
// file has its own, built for its own set.
