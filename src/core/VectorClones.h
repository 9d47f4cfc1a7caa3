#pragma once
// Element-wise buffer loops that gain from AVX2's wider registers: GCC builds
// a baseline and an AVX2 version of the function and picks one when the
// program loads. Both round alike: AVX2 alone brings no FMA, and
// -ffp-contract=off holds for every version.
#if defined(__clang__) || defined(__SANITIZE_THREAD__)
// clang cannot make a function multiversioned after a call to it (the fuzz
// build), and the thread sanitizer's build would run the chooser before the
// sanitizer starts: there the baseline version is the only one.
#define BREV_VECTOR_CLONES
#else
#define BREV_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#endif
