// The optional aarch64 processor features a program may ask about, in the
// order of their bits in the feature cache.
//
//   if (std_detect::is_aarch64_feature_detected(Feature::Sha2)) ...
//   Str name = arch::aarch64::to_str(Feature::Sha2);      // "sha2"
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "core/src/str/str.h"

namespace velk::std::std_detect::detect::arch::aarch64 {

enum class Feature : u8 {
  Neon,
  Pmull,
  Fp,
  Aes,
  Bf16,
  Bti,
  Crc,
  Cssc,
  Dit,
  Dpb,
  Dpb2,
  Dotprod,
  Ecv,
  F32mm,
  F64mm,
  Faminmax,
  Fcma,
  Fhm,
  Flagm,
  Flagm2,
  Fp16,
  Fp8,
  Fp8dot2,
  Fp8dot4,
  Fp8fma,
  Fpmr,
  Frintts,
  Hbc,
  I8mm,
  Jsconv,
  Lse,
  Lse128,
  Lse2,
  Lut,
  Mops,
  Mte,
  Paca,
  Pacg,
  PauthLr,
  Rand,
  Rcpc,
  Rcpc2,
  Rcpc3,
  Rdm,
  Sb,
  Sha2,
  Sha3,
  Sm4,
  Sme,
  Sme2,
  Sme2p1,
  SmeB16b16,
  SmeF16f16,
  SmeF64f64,
  SmeF8f16,
  SmeF8f32,
  SmeFa64,
  SmeI16i64,
  SmeLutv2,
  Ssbs,
  SsveFp8dot2,
  SsveFp8dot4,
  SsveFp8fma,
  Sve,
  Sve2,
  Sve2p1,
  Sve2Aes,
  SveB16b16,
  Sve2Bitperm,
  Sve2Sha3,
  Sve2Sm4,
  Tme,
  Wfxt,
  // No feature: the count of those above.
  Sentinel,
};

inline constexpr usize FEATURE_COUNT = static_cast<usize>(Feature::Sentinel);
static_assert(FEATURE_COUNT == 73);

// The feature's name; the sentinel panics with "internal error: entered
// unreachable code".
[[nodiscard]] VELK_EXPORT Str to_str(Feature feature);

} // namespace velk::std::std_detect::detect::arch::aarch64
