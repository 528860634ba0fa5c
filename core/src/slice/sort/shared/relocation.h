// How the sorting algorithms move elements: as bytes, which is sound for the
// trivially relocatable types they accept. A copied-from slot counts as
// empty until something is copied into it again, so every element lives in
// exactly one slot whenever a comparison runs; the guards that restore a
// view when a comparison unwinds rely on that.
#pragma once

#include "core/src/marker/relocate.h"
#include "core/src/primitive.h"

namespace velk::core::slice::sort {

// The element types the algorithms sort directly. Others are sorted through
// a view of pointers to them (alloc/src/slice/sort.h).
template <class T>
concept ByteMovable = TriviallyRelocatable<T> && !cxx::is_const_v<T>;

template <ByteMovable T> inline void copy_one(const T *src, T *dst) {
  __builtin_memcpy(static_cast<void *>(dst), static_cast<const void *>(src),
                   sizeof(T));
}

template <ByteMovable T>
inline void copy_nonoverlapping(const T *src, T *dst, usize count) {
  __builtin_memcpy(static_cast<void *>(dst), static_cast<const void *>(src),
                   count * sizeof(T));
}

// Uninitialised room for one element, aligned for it.
template <ByteMovable T> struct Slot {
  alignas(T) unsigned char bytes[sizeof(T)];
  T *get() { return static_cast<T *>(static_cast<void *>(bytes)); }
};

// Uninitialised room for N elements.
template <ByteMovable T, usize N> struct SlotArray {
  alignas(T) unsigned char bytes[N * sizeof(T)];
  T *get() { return static_cast<T *>(static_cast<void *>(bytes)); }
};

// Copies one element where `src` and `dst` may be the same slot. The bytes
// pass through a local, which the compiler keeps in registers: a
// fixed-size memmove would stay a library call for elements wider than a
// word.
template <ByteMovable T> inline void copy_one_maybe_same(const T *src, T *dst) {
  Slot<T> tmp;
  copy_one(src, tmp.get());
  copy_one(tmp.get(), dst);
}

template <ByteMovable T> inline void swap_one(T *a, T *b) {
  Slot<T> tmp;
  copy_one(a, tmp.get());
  copy_one(b, a);
  copy_one(tmp.get(), b);
}

// On leaving its scope, by return or by unwinding, copies `len` elements
// from `src` to `dst`: it puts back what a step had lifted out of the view.
template <ByteMovable T> struct CopyOnExit {
  const T *src;
  T *dst;
  usize len;
  CopyOnExit(const T *from, T *to, usize count)
      : src(from), dst(to), len(count) {}
  CopyOnExit(const CopyOnExit &) = delete;
  CopyOnExit &operator=(const CopyOnExit &) = delete;
  ~CopyOnExit() { copy_nonoverlapping(src, dst, len); }
};

// floor(log2(n)) for n > 0.
[[nodiscard]] constexpr u32 ilog2(usize n) {
  return 63u - static_cast<u32>(__builtin_clzll(n));
}

} // namespace velk::core::slice::sort
