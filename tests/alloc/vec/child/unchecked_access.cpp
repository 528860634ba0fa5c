// Each unchecked operation of Vec, Box and Arc used against its
// precondition, compiled in the checked tier whatever the build's tier (the
// checks are inline, so this translation unit alone decides).
#undef VELK_COPT_HARDENED
#define VELK_COPT_HARDENED 1

#include "alloc/src/boxed.h"
#include "alloc/src/sync/arc.h"
#include "alloc/src/vec/vec.h"
#include "tests/support/named_case.h"

namespace {

// `volatile` keeps the compiler from proving the outcome and dropping the
// access.
volatile int sink;

struct Pair {
  int a;
  int b;
};

const velk_test::NamedCase CASES[] = {
    {"vec_set_len",
     [] {
       velk::Vec<int> v = velk::Vec<int>::with_capacity(4);
       v.set_len(5);
     }},
    {"box_deref",
     [] {
       velk::Box<int> b = velk::Box<int>::make(1);
       velk::Box<int> taken = static_cast<velk::Box<int> &&>(b);
       sink = *b;
     }},
    {"box_arrow",
     [] {
       velk::Box<Pair> b = velk::Box<Pair>::make(Pair{1, 2});
       velk::Box<Pair> taken = static_cast<velk::Box<Pair> &&>(b);
       sink = b->a;
     }},
    {"arc_deref",
     [] {
       velk::Arc<int> a = velk::Arc<int>::make(1);
       velk::Arc<int> taken = static_cast<velk::Arc<int> &&>(a);
       sink = *a;
     }},
    {"arc_arrow",
     [] {
       velk::Arc<Pair> a = velk::Arc<Pair>::make(Pair{1, 2});
       velk::Arc<Pair> taken = static_cast<velk::Arc<Pair> &&>(a);
       sink = a->b;
     }},
};

} // namespace

int main(int argc, char **argv) {
  return velk_test::run_named_case(argc, argv, CASES);
}
