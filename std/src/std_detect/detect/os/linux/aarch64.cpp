// The derivation table. Each row is the AND of the kernel bits a feature
// relies on, with one mend: half-precision Advanced SIMD (ASIMDHP) is
// required only where half-precision floating point (FPHP) is present. The
// ARMv8.0 cores (Cortex-A53, A57, A72, A73) have neither, and requiring
// ASIMDHP there would deny them NEON, AES and SHA2, which they have; a core
// with FPHP but without ASIMDHP is inconsistent and gets no vector
// features.
#include "std/src/std_detect/detect/os/linux/aarch64.h"

#include "std/src/std_detect/detect/arch/aarch64.h"
#include "std/src/std_detect/detect/os/linux/hwcap_bits.h"

namespace velk::std::std_detect::detect::os::aarch64 {

using arch::aarch64::Feature;
using namespace hwcap;

namespace {
// Turns the two masked capability words into one bit per feature by testing a constant table, one
// row at a time. AtHwcap::from keeps the bits worth reading, and AtHwcap::features compares them
// with each row's two masks, setting the bit numbered by the row's feature when both masks are
// covered. Rows do not look at each other's results, so a feature that builds on another repeats
// the bits of that other feature. Compile-time checks tie the table to the Feature enum, whose
// numbering the feature cache shares.
struct Row {
  Feature feature;
  // Bits required in AT_HWCAP. They must all be present, and 0 asks nothing of this word.
  u64 need1;
  // Bits required in AT_HWCAP2, on the same terms. Both words must satisfy their masks, so Lse128
  // needs HWCAP_ATOMICS here in word 1 as well as HWCAP2_LSE128 in word 2.
  u64 need2;
  // Never derived from the words.
  bool never;
};
} // namespace

// Prerequisites are written out in full. Fp8fma lists five word-2 bits, Fp8dot4 repeats those five
// and adds HWCAP2_F8DP4, and Fp8dot2 repeats those six and adds HWCAP2_F8DP2. A change to the
// needs of a base feature therefore has to be carried by hand into the rows that build on it.
static constexpr Row ROWS[] = {
    {Feature::Neon, HWCAP_FP | HWCAP_ASIMD | HWCAP_ASIMDHP, 0, false},
    {Feature::Pmull, HWCAP_PMULL, 0, false},
    {Feature::Fp, HWCAP_FP, 0, false},
    {Feature::Aes, HWCAP_FP | HWCAP_ASIMD | HWCAP_AES | HWCAP_ASIMDHP, 0,
     false},
    {Feature::Bf16, 0, HWCAP2_BF16, false},
    {Feature::Bti, 0, HWCAP2_BTI, false},
    {Feature::Crc, HWCAP_CRC32, 0, false},
    {Feature::Cssc, 0, HWCAP2_CSSC, false},
    {Feature::Dit, HWCAP_DIT, 0, false},
    {Feature::Dpb, HWCAP_DCPOP, 0, false},
    {Feature::Dpb2, 0, HWCAP2_DCPODP, false},
    {Feature::Dotprod, HWCAP_ASIMDDP, 0, false},
    {Feature::Ecv, 0, HWCAP2_ECV, false},
    {Feature::F32mm, HWCAP_FP | HWCAP_ASIMD | HWCAP_ASIMDHP | HWCAP_SVE,
     HWCAP2_SVEF32MM, false},
    {Feature::F64mm, HWCAP_FP | HWCAP_ASIMD | HWCAP_ASIMDHP | HWCAP_SVE,
     HWCAP2_SVEF64MM, false},
    {Feature::Faminmax, 0, HWCAP2_FAMINMAX, false},
    {Feature::Fcma, HWCAP_FP | HWCAP_ASIMD | HWCAP_ASIMDHP | HWCAP_FCMA, 0,
     false},
    {Feature::Fhm, HWCAP_FPHP | HWCAP_ASIMDFHM, 0, false},
    {Feature::Flagm, HWCAP_FLAGM, 0, false},
    {Feature::Flagm2, 0, HWCAP2_FLAGM2, false},
    {Feature::Fp16, HWCAP_FP | HWCAP_FPHP, 0, false},
    {Feature::Fp8, 0, HWCAP2_BF16 | HWCAP2_LUT | HWCAP2_FAMINMAX | HWCAP2_F8CVT,
     false},
    {Feature::Fp8dot2, 0,
     HWCAP2_BF16 | HWCAP2_LUT | HWCAP2_FAMINMAX | HWCAP2_F8CVT | HWCAP2_F8FMA |
         HWCAP2_F8DP4 | HWCAP2_F8DP2,
     false},
    {Feature::Fp8dot4, 0,
     HWCAP2_BF16 | HWCAP2_LUT | HWCAP2_FAMINMAX | HWCAP2_F8CVT | HWCAP2_F8FMA |
         HWCAP2_F8DP4,
     false},
    {Feature::Fp8fma, 0,
     HWCAP2_BF16 | HWCAP2_LUT | HWCAP2_FAMINMAX | HWCAP2_F8CVT | HWCAP2_F8FMA,
     false},
    {Feature::Fpmr, 0, HWCAP2_FPMR, false},
    {Feature::Frintts, 0, HWCAP2_FRINT, false},
    {Feature::Hbc, 0, HWCAP2_HBC, false},
    {Feature::I8mm, 0, HWCAP2_I8MM, false},
    {Feature::Jsconv, HWCAP_FP | HWCAP_JSCVT, 0, false},
    {Feature::Lse, HWCAP_ATOMICS, 0, false},
    {Feature::Lse128, HWCAP_ATOMICS, HWCAP2_LSE128, false},
    {Feature::Lse2, HWCAP_USCAT, 0, false},
    {Feature::Lut, 0, HWCAP2_LUT, false},
    {Feature::Mops, 0, HWCAP2_MOPS, false},
    {Feature::Mte, 0, HWCAP2_MTE, false},
    {Feature::Paca, HWCAP_PACA, 0, false},
    {Feature::Pacg, HWCAP_PACG, 0, false},
    {Feature::PauthLr, 0, 0, true},
    {Feature::Rand, 0, HWCAP2_RNG, false},
    {Feature::Rcpc, HWCAP_LRCPC, 0, false},
    {Feature::Rcpc2, HWCAP_LRCPC | HWCAP_ILRCPC, 0, false},
    {Feature::Rcpc3, HWCAP_LRCPC | HWCAP_ILRCPC, HWCAP2_LRCPC3, false},
    {Feature::Rdm, HWCAP_ASIMDRDM, 0, false},
    {Feature::Sb, HWCAP_SB, 0, false},
    {Feature::Sha2,
     HWCAP_FP | HWCAP_ASIMD | HWCAP_SHA1 | HWCAP_SHA2 | HWCAP_ASIMDHP, 0,
     false},
    {Feature::Sha3,
     HWCAP_FP | HWCAP_ASIMD | HWCAP_SHA1 | HWCAP_SHA2 | HWCAP_ASIMDHP |
         HWCAP_SHA3 | HWCAP_SHA512,
     0, false},
    {Feature::Sm4,
     HWCAP_FP | HWCAP_ASIMD | HWCAP_ASIMDHP | HWCAP_SM3 | HWCAP_SM4, 0, false},
    {Feature::Sme, 0, HWCAP2_BF16 | HWCAP2_SME, false},
    {Feature::Sme2, 0, HWCAP2_BF16 | HWCAP2_SME | HWCAP2_SME2, false},
    {Feature::Sme2p1, 0, HWCAP2_BF16 | HWCAP2_SME | HWCAP2_SME2 | HWCAP2_SME2P1,
     false},
    {Feature::SmeB16b16, 0,
     HWCAP2_BF16 | HWCAP2_SME | HWCAP2_SME2 | HWCAP2_SME_B16B16 |
         HWCAP2_SVE_B16B16,
     false},
    {Feature::SmeF16f16, 0,
     HWCAP2_BF16 | HWCAP2_SME | HWCAP2_SME2 | HWCAP2_SME_F16F16, false},
    {Feature::SmeF64f64, 0, HWCAP2_BF16 | HWCAP2_SME | HWCAP2_SME_F64F64,
     false},
    {Feature::SmeF8f16, 0,
     HWCAP2_BF16 | HWCAP2_SME | HWCAP2_SME2 | HWCAP2_LUT | HWCAP2_FAMINMAX |
         HWCAP2_F8CVT | HWCAP2_SME_F8F16 | HWCAP2_SME_F8F32,
     false},
    {Feature::SmeF8f32, 0,
     HWCAP2_BF16 | HWCAP2_SME | HWCAP2_SME2 | HWCAP2_LUT | HWCAP2_FAMINMAX |
         HWCAP2_F8CVT | HWCAP2_SME_F8F32,
     false},
    {Feature::SmeFa64, HWCAP_FP | HWCAP_ASIMD | HWCAP_ASIMDHP | HWCAP_SVE,
     HWCAP2_SVE2 | HWCAP2_BF16 | HWCAP2_SME | HWCAP2_SME_FA64, false},
    {Feature::SmeI16i64, 0, HWCAP2_BF16 | HWCAP2_SME | HWCAP2_SME_I16I64,
     false},
    {Feature::SmeLutv2, 0, HWCAP2_SME_LUTV2, false},
    {Feature::Ssbs, HWCAP_SSBS, 0, false},
    {Feature::SsveFp8dot2, 0,
     HWCAP2_BF16 | HWCAP2_SME | HWCAP2_SME2 | HWCAP2_LUT | HWCAP2_FAMINMAX |
         HWCAP2_F8CVT | HWCAP2_SME_SF8FMA | HWCAP2_SME_SF8DP4 |
         HWCAP2_SME_SF8DP2,
     false},
    {Feature::SsveFp8dot4, 0,
     HWCAP2_BF16 | HWCAP2_SME | HWCAP2_SME2 | HWCAP2_LUT | HWCAP2_FAMINMAX |
         HWCAP2_F8CVT | HWCAP2_SME_SF8FMA | HWCAP2_SME_SF8DP4,
     false},
    {Feature::SsveFp8fma, 0,
     HWCAP2_BF16 | HWCAP2_SME | HWCAP2_SME2 | HWCAP2_LUT | HWCAP2_FAMINMAX |
         HWCAP2_F8CVT | HWCAP2_SME_SF8FMA,
     false},
    {Feature::Sve, HWCAP_FP | HWCAP_ASIMD | HWCAP_ASIMDHP | HWCAP_SVE, 0,
     false},
    {Feature::Sve2, HWCAP_FP | HWCAP_ASIMD | HWCAP_ASIMDHP | HWCAP_SVE,
     HWCAP2_SVE2, false},
    {Feature::Sve2p1, HWCAP_FP | HWCAP_ASIMD | HWCAP_ASIMDHP | HWCAP_SVE,
     HWCAP2_SVE2 | HWCAP2_SVE2P1, false},
    {Feature::Sve2Aes,
     HWCAP_FP | HWCAP_ASIMD | HWCAP_AES | HWCAP_ASIMDHP | HWCAP_SVE,
     HWCAP2_SVE2 | HWCAP2_SVEAES | HWCAP2_SVEPMULL, false},
    {Feature::SveB16b16, 0, HWCAP2_BF16 | HWCAP2_SVE_B16B16, false},
    {Feature::Sve2Bitperm, 0, HWCAP2_SVE2 | HWCAP2_SVEBITPERM, false},
    {Feature::Sve2Sha3,
     HWCAP_FP | HWCAP_ASIMD | HWCAP_SHA1 | HWCAP_SHA2 | HWCAP_ASIMDHP |
         HWCAP_SHA3 | HWCAP_SHA512 | HWCAP_SVE,
     HWCAP2_SVE2 | HWCAP2_SVESHA3, false},
    {Feature::Sve2Sm4,
     HWCAP_FP | HWCAP_ASIMD | HWCAP_ASIMDHP | HWCAP_SM3 | HWCAP_SM4 | HWCAP_SVE,
     HWCAP2_SVE2 | HWCAP2_SVESM4, false},
    {Feature::Tme, 0, 0, true},
    {Feature::Wfxt, 0, HWCAP2_WFXT, false},
};
// The array takes its length from its rows, so a feature added to the enum without a row stops the
// build here. It also keeps the indexing in rows_in_order within bounds.
static_assert(sizeof ROWS / sizeof ROWS[0] == arch::aarch64::FEATURE_COUNT);

// Compares each row's feature number with its position. Together with the length check this proves
// that each feature has exactly one row: a second Pmull row at position 2, for example, would
// carry number 1 and fail.
static constexpr bool rows_in_order() {
  for (usize i = 0; i < arch::aarch64::FEATURE_COUNT; ++i)
    if (static_cast<usize>(ROWS[i].feature) != i)
      return false;
  return true;
}
static_assert(rows_in_order());

// Masks the raw words but leaves HWCAP_ASIMDHP as the kernel reported it; the half-precision
// adjustment belongs to features().
AtHwcap AtHwcap::from(u64 word1, u64 word2) {
  return AtHwcap{word1 & INSPECTED_1, word2 & INSPECTED_2};
}

u128 AtHwcap::features() const {
  // A local copy, so the adjustment below does not alter the stored word and repeated calls give
  // the same set.
  u64 have1 = hwcap;
  // With only FP and ASIMD present the word is 0x3; FPHP is absent, so it becomes 0x403 and covers
  // Neon's mask of 0x403. With FPHP present but ASIMDHP absent the word stays 0x203, which fails
  // Neon's mask yet still satisfies Fp and Fp16.
  if ((have1 & HWCAP_FPHP) == 0)
    have1 |= HWCAP_ASIMDHP;
  // 128 bits wide because there are 73 features: the last, Wfxt, is bit 72, beyond the reach of a
  // 64-bit set.
  u128 set = 0;
  for (const Row &row : ROWS) {
    // PauthLr and Tme have two zero masks, which the test below would accept on every processor.
    // This flag is what keeps them out of the set.
    if (row.never)
      continue;
    // Comparing with the mask itself demands all of its bits, where a nonzero test would accept
    // any one. Rcpc2 needs bits 15 and 26, 0x4008000; a word with only bit 15 yields 0x8000 and
    // the feature stays unset.
    if ((have1 & row.need1) == row.need1 && (hwcap2 & row.need2) == row.need2)
      set |= u128{1} << static_cast<unsigned>(row.feature);
  }
  return set;
}

} // namespace velk::std::std_detect::detect::os::aarch64
