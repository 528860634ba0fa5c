// The unchecked views of slices and text used against their preconditions,
// compiled in the checked tier whatever the build's tier (the checks are
// inline, so this translation unit alone decides); and once within them.
#undef VELK_COPT_HARDENED
#define VELK_COPT_HARDENED 1

#include "core/src/slice/slice.h"
#include "core/src/str/str.h"
#include "tests/support/named_case.h"

namespace {

// `volatile` keeps the compiler from proving the outcome and dropping the
// access.
volatile int sink;
// The view's length, hidden from the optimiser the same way.
volatile velk::usize three = 3;

int values[3] = {1, 2, 3};
velk::Slice<int> view() { return velk::Slice<int>(values, three); }
// "aé": the second character takes bytes 1 and 2. Room past the text, so
// that the compiler sees no access outside the array on any path.
char bytes[8] = "a\xC3\xA9";
velk::Str text() { return velk::Str(bytes, three); }

const velk_test::NamedCase CASES[] = {
    {"slice_at_len", [] { sink = view().get_unchecked(three); }},
    {"slice_far_past", [] { sink = view().get_unchecked(three + 1000); }},
    {"const_slice_at_len",
     [] {
       velk::Slice<const int> v = view();
       sink = v.get_unchecked(three);
     }},
    {"substr_past_end",
     [] { sink = static_cast<int>(text().substr_unchecked(1, 4).len()); }},
    {"substr_reversed",
     [] { sink = static_cast<int>(text().substr_unchecked(3, 1).len()); }},
    {"substr_start_inside_char",
     [] { sink = static_cast<int>(text().substr_unchecked(2, 3).len()); }},
    {"substr_end_inside_char",
     [] { sink = static_cast<int>(text().substr_unchecked(0, 2).len()); }},
    // Every boundary and index within the preconditions: no panic.
    {"within",
     [] {
       for (velk::usize i = 0; i < three; ++i)
         sink = view().get_unchecked(i);
       const velk::Str t = text();
       sink = static_cast<int>(
           t.substr_unchecked(0, 0).len() + t.substr_unchecked(0, 1).len() +
           t.substr_unchecked(1, 3).len() + t.substr_unchecked(3, 3).len());
     }},
};

} // namespace

int main(int argc, char **argv) {
  return velk_test::run_named_case(argc, argv, CASES);
}
