// Runs one C-string scenario given by argv[1] under a recording allocator
// and prints the calls that reached it.
#include "alloc/src/ffi/c_str.h"
#include "tests/support/recording_allocator.h"

namespace ra = velk_test::recording_allocator;

namespace {

using velk::CString;
using velk::u8;
using velk::Vec;

Vec<u8> abc(velk::usize capacity) {
  Vec<u8> v = Vec<u8>::with_capacity(capacity);
  for (u8 b : {u8{'a'}, u8{'b'}, u8{'c'}})
    v.push(b);
  return v;
}

// Room to spare: the NUL goes in place, then the block shrinks to 4.
void unchecked_roomy() { CString s = CString::_from_vec_unchecked(abc(10)); }
// Full: one growth of exactly one byte, nothing to shrink.
void unchecked_full() { CString s = CString::_from_vec_unchecked(abc(3)); }
// Exactly one byte of room: no call at all until the string is freed.
void unchecked_exact() { CString s = CString::_from_vec_unchecked(abc(4)); }
void new_empty() { CString s = CString::new_("").take_value(); }
void new_text() { CString s = CString::new_("abc").take_value(); }
// The failure keeps the copy, which is freed with the error.
void new_with_nul() { auto r = CString::new_(velk::Str("a\0b", 3)); }
// Taken over and shrunk to the length.
void with_nul_roomy() {
  Vec<u8> v = abc(10);
  v.push(0);
  CString s =
      CString::from_vec_with_nul(static_cast<Vec<u8> &&>(v)).take_value();
}
// A rejected string goes back with the NUL appended in the place it kept.
void into_string_rejected() {
  Vec<u8> v = Vec<u8>::with_capacity(2);
  v.push(0xFF);
  CString s = CString::_from_vec_unchecked(static_cast<Vec<u8> &&>(v));
  auto r = static_cast<CString &&>(s).into_string();
}

constexpr ra::Scenario SCENARIOS[] = {
    {"unchecked_roomy", unchecked_roomy},
    {"unchecked_full", unchecked_full},
    {"unchecked_exact", unchecked_exact},
    {"new_empty", new_empty},
    {"new_text", new_text},
    {"new_with_nul", new_with_nul},
    {"with_nul_roomy", with_nul_roomy},
    {"into_string_rejected", into_string_rejected},
};

} // namespace

int main(int argc, char **argv) {
  return ra::run_scenario(argc, argv, SCENARIOS);
}
