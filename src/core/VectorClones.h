#pragma once
// Element-wise buffer loops that gain from AVX2's wider registers: GCC builds
// a baseline and an AVX2 version of the function and picks one when the
// program loads. Both round alike: AVX2 alone brings no FMA, and
// -ffp-contract=off holds for every version.
#define BREV_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
