// The bits of the Linux arm64 hardware-capability words that feature
// detection inspects, by their kernel names. Defined here from the kernel's
// numbering rather than taken from <asm/hwcap.h>: the C library's headers
// of older systems lack the word-2 names from bit 34 on, and the table must
// compile the same on every host. Masks are 64-bit.
#pragma once

#include "core/src/primitive.h"

namespace velk::std::std_detect::detect::os::hwcap {

// Builds the single-bit masks that the derivation table combines into requirements and that
// AtHwcap::from uses to filter the raw words. `n` must be below 64. The shift starts from a 64-bit
// one because word 2 uses positions up to 62: bit(34) is 0x400000000, which a 32-bit shift could
// not produce. Both words number their bits from 0 and share the type u64, so the compiler cannot
// tell a word-1 mask from a word-2 mask; only the HWCAP_ and HWCAP2_ prefixes do.
constexpr u64 bit(unsigned n) { return u64{1} << n; }

// AT_HWCAP (word 1).
inline constexpr u64 HWCAP_FP = bit(0);
inline constexpr u64 HWCAP_ASIMD = bit(1);
// Position 2 is skipped, as is 11 further down. The numbers are fixed by the kernel's interface,
// so gaps must stay and names must not be renumbered.
inline constexpr u64 HWCAP_AES = bit(3);
inline constexpr u64 HWCAP_PMULL = bit(4);
// The Sha2 row requires this bit along with HWCAP_SHA2, so SHA-256 support alone does not report
// the feature.
inline constexpr u64 HWCAP_SHA1 = bit(5);
inline constexpr u64 HWCAP_SHA2 = bit(6);
inline constexpr u64 HWCAP_CRC32 = bit(7);
inline constexpr u64 HWCAP_ATOMICS = bit(8);
// Decides whether HWCAP_ASIMDHP counts: when this bit is clear, AtHwcap::features treats ASIMDHP
// as present.
inline constexpr u64 HWCAP_FPHP = bit(9);
inline constexpr u64 HWCAP_ASIMDHP = bit(10);
inline constexpr u64 HWCAP_ASIMDRDM = bit(12);
inline constexpr u64 HWCAP_JSCVT = bit(13);
inline constexpr u64 HWCAP_FCMA = bit(14);
inline constexpr u64 HWCAP_LRCPC = bit(15);
// Serves Dpb; the similarly named HWCAP2_DCPODP, bit 0 of the other word, serves Dpb2.
inline constexpr u64 HWCAP_DCPOP = bit(16);
inline constexpr u64 HWCAP_SHA3 = bit(17);
inline constexpr u64 HWCAP_SM3 = bit(18);
inline constexpr u64 HWCAP_SM4 = bit(19);
inline constexpr u64 HWCAP_ASIMDDP = bit(20);
inline constexpr u64 HWCAP_SHA512 = bit(21);
inline constexpr u64 HWCAP_SVE = bit(22);
inline constexpr u64 HWCAP_ASIMDFHM = bit(23);
inline constexpr u64 HWCAP_DIT = bit(24);
inline constexpr u64 HWCAP_USCAT = bit(25);
inline constexpr u64 HWCAP_ILRCPC = bit(26);
inline constexpr u64 HWCAP_FLAGM = bit(27);
inline constexpr u64 HWCAP_SSBS = bit(28);
inline constexpr u64 HWCAP_SB = bit(29);
inline constexpr u64 HWCAP_PACA = bit(30);
// bit(31) is 0x80000000 with the upper half clear. Shifting a signed 32-bit one and widening it
// would instead fill bits 32 to 63.
inline constexpr u64 HWCAP_PACG = bit(31);

// AT_HWCAP2 (word 2).
inline constexpr u64 HWCAP2_DCPODP = bit(0);
inline constexpr u64 HWCAP2_SVE2 = bit(1);
inline constexpr u64 HWCAP2_SVEAES = bit(2);
// Sve2Aes needs this bit and HWCAP2_SVEAES together; neither has a row of its own.
inline constexpr u64 HWCAP2_SVEPMULL = bit(3);
inline constexpr u64 HWCAP2_SVEBITPERM = bit(4);
inline constexpr u64 HWCAP2_SVESHA3 = bit(5);
inline constexpr u64 HWCAP2_SVESM4 = bit(6);
inline constexpr u64 HWCAP2_FLAGM2 = bit(7);
inline constexpr u64 HWCAP2_FRINT = bit(8);
inline constexpr u64 HWCAP2_SVEF32MM = bit(10);
inline constexpr u64 HWCAP2_SVEF64MM = bit(11);
inline constexpr u64 HWCAP2_I8MM = bit(13);
// Required well beyond Bf16 itself: the Fp8, Fp8fma, Sme and Sme2 rows, among others, include it,
// so a word without it loses those features too.
inline constexpr u64 HWCAP2_BF16 = bit(14);
inline constexpr u64 HWCAP2_RNG = bit(16);
inline constexpr u64 HWCAP2_BTI = bit(17);
inline constexpr u64 HWCAP2_MTE = bit(18);
inline constexpr u64 HWCAP2_ECV = bit(19);
inline constexpr u64 HWCAP2_SME = bit(23);
inline constexpr u64 HWCAP2_SME_I16I64 = bit(24);
inline constexpr u64 HWCAP2_SME_F64F64 = bit(25);
inline constexpr u64 HWCAP2_SME_FA64 = bit(30);
inline constexpr u64 HWCAP2_WFXT = bit(31);
inline constexpr u64 HWCAP2_CSSC = bit(34);
inline constexpr u64 HWCAP2_SVE2P1 = bit(36);
inline constexpr u64 HWCAP2_SME2 = bit(37);
inline constexpr u64 HWCAP2_SME2P1 = bit(38);
inline constexpr u64 HWCAP2_SME_B16B16 = bit(41);
inline constexpr u64 HWCAP2_SME_F16F16 = bit(42);
inline constexpr u64 HWCAP2_MOPS = bit(43);
inline constexpr u64 HWCAP2_HBC = bit(44);
// Shared by two rows: SveB16b16 needs it with HWCAP2_BF16, and SmeB16b16 needs it besides its own
// HWCAP2_SME_B16B16.
inline constexpr u64 HWCAP2_SVE_B16B16 = bit(45);
inline constexpr u64 HWCAP2_LRCPC3 = bit(46);
inline constexpr u64 HWCAP2_LSE128 = bit(47);
inline constexpr u64 HWCAP2_FPMR = bit(48);
inline constexpr u64 HWCAP2_LUT = bit(49);
inline constexpr u64 HWCAP2_FAMINMAX = bit(50);
inline constexpr u64 HWCAP2_F8CVT = bit(51);
inline constexpr u64 HWCAP2_F8FMA = bit(52);
inline constexpr u64 HWCAP2_F8DP4 = bit(53);
inline constexpr u64 HWCAP2_F8DP2 = bit(54);
inline constexpr u64 HWCAP2_F8E4M3 = bit(55);
inline constexpr u64 HWCAP2_F8E5M2 = bit(56);
inline constexpr u64 HWCAP2_SME_LUTV2 = bit(57);
inline constexpr u64 HWCAP2_SME_F8F16 = bit(58);
// Required by SmeF8f16 as well as SmeF8f32, so the 16-bit form is reported only where the 32-bit
// one can be.
inline constexpr u64 HWCAP2_SME_F8F32 = bit(59);
inline constexpr u64 HWCAP2_SME_SF8FMA = bit(60);
inline constexpr u64 HWCAP2_SME_SF8DP4 = bit(61);
inline constexpr u64 HWCAP2_SME_SF8DP2 = bit(62);

// The bits read at all; every other bit of the words is ignored.
inline constexpr u64 INSPECTED_1 =
    HWCAP_FP | HWCAP_ASIMD | HWCAP_AES | HWCAP_PMULL | HWCAP_SHA1 | HWCAP_SHA2 |
    HWCAP_CRC32 | HWCAP_ATOMICS | HWCAP_FPHP | HWCAP_ASIMDHP | HWCAP_ASIMDRDM |
    HWCAP_JSCVT | HWCAP_FCMA | HWCAP_LRCPC | HWCAP_DCPOP | HWCAP_SHA3 |
    HWCAP_SM3 | HWCAP_SM4 | HWCAP_ASIMDDP | HWCAP_SHA512 | HWCAP_SVE |
    HWCAP_ASIMDFHM | HWCAP_DIT | HWCAP_USCAT | HWCAP_ILRCPC | HWCAP_FLAGM |
    HWCAP_SSBS | HWCAP_SB | HWCAP_PACA | HWCAP_PACG;
// A new constant must be added to its word's mask as well as to a row. Otherwise AtHwcap::from
// clears the bit and the row can never match. For example, 0x600 in word 2 has bits 9 and 10 set;
// bit 9 is not listed, so 0x400, HWCAP2_SVEF32MM, is what remains.
inline constexpr u64 INSPECTED_2 =
    HWCAP2_DCPODP | HWCAP2_SVE2 | HWCAP2_SVEAES | HWCAP2_SVEPMULL |
    HWCAP2_SVEBITPERM | HWCAP2_SVESHA3 | HWCAP2_SVESM4 | HWCAP2_FLAGM2 |
    HWCAP2_FRINT | HWCAP2_SVEF32MM | HWCAP2_SVEF64MM | HWCAP2_I8MM |
    HWCAP2_BF16 | HWCAP2_RNG | HWCAP2_BTI | HWCAP2_MTE | HWCAP2_ECV |
    HWCAP2_SME | HWCAP2_SME_I16I64 | HWCAP2_SME_F64F64 | HWCAP2_SME_FA64 |
    HWCAP2_WFXT | HWCAP2_CSSC | HWCAP2_SVE2P1 | HWCAP2_SME2 | HWCAP2_SME2P1 |
    HWCAP2_SME_B16B16 | HWCAP2_SME_F16F16 | HWCAP2_MOPS | HWCAP2_HBC |
    HWCAP2_SVE_B16B16 | HWCAP2_LRCPC3 | HWCAP2_LSE128 | HWCAP2_FPMR |
    HWCAP2_LUT | HWCAP2_FAMINMAX | HWCAP2_F8CVT | HWCAP2_F8FMA | HWCAP2_F8DP4 |
    HWCAP2_F8DP2 | HWCAP2_F8E4M3 | HWCAP2_F8E5M2 | HWCAP2_SME_LUTV2 |
    HWCAP2_SME_F8F16 | HWCAP2_SME_F8F32 | HWCAP2_SME_SF8FMA |
    HWCAP2_SME_SF8DP4 | HWCAP2_SME_SF8DP2;

} // namespace velk::std::std_detect::detect::os::hwcap
