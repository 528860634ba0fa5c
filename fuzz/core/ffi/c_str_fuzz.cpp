// Differential fuzzing of the C-string constructors: the NUL search, the
// length count behind a pointer, CStr::from_bytes_with_nul and
// from_bytes_until_nul, and CString::new_ and from_vec_with_nul, against a
// byte loop, on the input's bytes placed at every alignment.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "alloc/src/ffi/c_str.h"
#include "core/src/ffi/c_str.h"

namespace {

using velk::CStr;
using velk::CString;
using velk::Slice;
using velk::u8;
using velk::usize;

// The index of the first zero byte, or `len` when there is none.
usize first_nul(const u8 *p, usize len) {
  usize i = 0;
  while (i < len && p[i] != 0)
    ++i;
  return i;
}

bool same_bytes(Slice<const u8> a, const u8 *b, usize len) {
  return a.len() == len && (len == 0 || std::memcmp(a.as_ptr(), b, len) == 0);
}

} // namespace

// The first byte picks the alignment (its low four bits) and whether the
// bytes get a NUL appended; the rest are the bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  const usize shift = data[0] & 15u;
  const bool terminate = (data[0] & 16u) != 0;
  const usize len = size - 1 + (terminate ? 1 : 0);
  // Exactly sized, so the sanitizers see every read past the end.
  std::vector<u8> storage(shift + len);
  u8 *p = storage.data() + shift;
  if (size > 1)
    std::memcpy(p, data + 1, size - 1);
  if (terminate)
    p[len - 1] = 0;
  Slice<const u8> bytes(p, len);
  const usize nul = first_nul(p, len);

  velk::Option<usize> found = velk::core::ffi::c_str::detail::find_nul(bytes);
  if (found.is_some() != (nul < len) || (found.is_some() && *found != nul))
    __builtin_trap();

  auto with_nul = CStr::from_bytes_with_nul(bytes);
  if (nul == len) {
    if (with_nul.is_ok() || with_nul.error_ref().position().is_some())
      __builtin_trap();
  } else if (nul + 1 == len) {
    if (!with_nul.is_ok() ||
        with_nul.value_ref().as_ptr() != reinterpret_cast<const char *>(p) ||
        with_nul.value_ref().count_bytes() != nul)
      __builtin_trap();
  } else if (with_nul.is_ok() || with_nul.error_ref().position().is_none() ||
             *with_nul.error_ref().position() != nul) {
    __builtin_trap();
  }

  auto until_nul = CStr::from_bytes_until_nul(bytes);
  if (until_nul.is_ok() != (nul < len))
    __builtin_trap();
  if (until_nul.is_ok()) {
    if (!same_bytes(until_nul.value_ref().to_bytes(), p, nul))
      __builtin_trap();
    // Where there is a NUL to stop at, the count behind the pointer agrees.
    if (CStr::from_ptr(reinterpret_cast<const char *>(p)).count_bytes() != nul)
      __builtin_trap();
  }

  auto made = CString::new_(bytes);
  if (made.is_ok() != (nul == len))
    __builtin_trap();
  if (made.is_ok()) {
    if (!same_bytes(made.value_ref().as_bytes(), p, len) ||
        made.value_ref().as_bytes_with_nul().as_ptr()[len] != 0)
      __builtin_trap();
  } else if (made.error_ref().nul_position() != nul ||
             !same_bytes(made.error_ref().as_bytes(), p, len)) {
    __builtin_trap();
  }

  velk::Vec<u8> v = velk::Vec<u8>::from_slice(bytes);
  auto taken = CString::from_vec_with_nul(static_cast<velk::Vec<u8> &&>(v));
  if (taken.is_ok() != with_nul.is_ok())
    __builtin_trap();
  if (taken.is_err() && (!(taken.error_ref().kind() == with_nul.error_ref()) ||
                         !same_bytes(taken.error_ref().as_bytes(), p, len)))
    __builtin_trap();
  return 0;
}
