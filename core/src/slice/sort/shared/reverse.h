// Reversing a view in place, for the runs the sorts find strictly
// descending. Elements of 1, 2, 4 or 8 bytes are reversed sixteen bytes at
// a time from both ends, with the lanes of each vector reversed; wider
// elements are swapped one pair at a time, which already moves whole
// vectors.
#pragma once

#include "core/src/cxx/utility.h"
#include "core/src/primitive.h"
#include "core/src/slice/sort/shared/relocation.h"

namespace velk::core::slice::sort {

namespace detail {

inline constexpr usize REVERSE_VECTOR_BYTES = 16;

// Sixteen bytes as lanes of one element each.
template <usize Size> struct LanesOf;
template <> struct LanesOf<1> {
  using Type = u8 __attribute__((vector_size(REVERSE_VECTOR_BYTES)));
};
template <> struct LanesOf<2> {
  using Type = u16 __attribute__((vector_size(REVERSE_VECTOR_BYTES)));
};
template <> struct LanesOf<4> {
  using Type = u32 __attribute__((vector_size(REVERSE_VECTOR_BYTES)));
};
template <> struct LanesOf<8> {
  using Type = u64 __attribute__((vector_size(REVERSE_VECTOR_BYTES)));
};

template <usize Size> using LaneVector = typename LanesOf<Size>::Type;

template <usize Size, usize... I>
inline LaneVector<Size> reverse_lanes(LaneVector<Size> x,
                                      cxx::index_sequence<I...>) {
  constexpr usize LAST = sizeof...(I) - 1;
  return __builtin_shufflevector(x, x, (LAST - I)...);
}

template <usize Size> inline LaneVector<Size> load_lanes(const void *p) {
  LaneVector<Size> x;
  __builtin_memcpy(&x, p, sizeof x);
  return x;
}

template <usize Size> inline void store_lanes(void *p, LaneVector<Size> x) {
  __builtin_memcpy(p, &x, sizeof x);
}

template <class T>
inline constexpr bool REVERSES_BY_VECTORS = sizeof(T) == 1 || sizeof(T) == 2 ||
                                            sizeof(T) == 4 || sizeof(T) == 8;

} // namespace detail

template <ByteMovable T> void reverse(T *v, usize len) {
  T *lo = v;
  T *hi = v + len;
  if constexpr (detail::REVERSES_BY_VECTORS<T>) {
    constexpr usize S = sizeof(T);
    constexpr usize LANES = detail::REVERSE_VECTOR_BYTES / S;
    // Two vectors from each end per step, while the ends are that far
    // apart; the middle is left to the element swaps.
    constexpr usize STEP = 2 * LANES;
    using Lanes = cxx::make_index_sequence<LANES>;
    while (static_cast<usize>(hi - lo) >= 2 * STEP) {
      hi -= STEP;
      const auto a0 = detail::load_lanes<S>(lo);
      const auto a1 = detail::load_lanes<S>(lo + LANES);
      const auto b0 = detail::load_lanes<S>(hi);
      const auto b1 = detail::load_lanes<S>(hi + LANES);
      detail::store_lanes<S>(lo, detail::reverse_lanes<S>(b1, Lanes{}));
      detail::store_lanes<S>(lo + LANES, detail::reverse_lanes<S>(b0, Lanes{}));
      detail::store_lanes<S>(hi, detail::reverse_lanes<S>(a1, Lanes{}));
      detail::store_lanes<S>(hi + LANES, detail::reverse_lanes<S>(a0, Lanes{}));
      lo += STEP;
    }
  }
  while (hi - lo > 1) {
    --hi;
    swap_one(lo, hi);
    ++lo;
  }
}

} // namespace velk::core::slice::sort
