// Each unchecked C-string operation, named by argv[1], used against its
// precondition, compiled in the checked tier whatever the build's tier (the
// checks are inline, so this translation unit alone decides).
#undef VELK_COPT_HARDENED
#define VELK_COPT_HARDENED 1

#include "alloc/src/ffi/c_str.h"
#include "tests/support/named_case.h"

namespace {

// `volatile` keeps the compiler from proving the outcome and dropping the
// call.
volatile velk::usize sink;
const char *volatile no_string = nullptr;

const velk_test::NamedCase CASES[] = {
    {"from_vec_unchecked",
     [] {
       velk::Vec<velk::u8> v;
       for (velk::u8 b : {velk::u8{'a'}, velk::u8{0}, velk::u8{'b'}})
         v.push(b);
       velk::CString s = velk::CString::_from_vec_unchecked(
           static_cast<velk::Vec<velk::u8> &&>(v));
       sink = s.count_bytes();
     }},
    {"from_ptr_null",
     [] { sink = velk::CStr::from_ptr(no_string).count_bytes(); }},
};

} // namespace

int main(int argc, char **argv) {
  return velk_test::run_named_case(argc, argv, CASES);
}
