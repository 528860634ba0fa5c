// Each unchecked accessor of Option and Result used against its
// precondition, compiled in the checked tier whatever the build's tier (the
// checks are inline, so this translation unit alone decides).
#undef VELK_COPT_HARDENED
#define VELK_COPT_HARDENED 1

#include <cstring>

#include "core/src/option.h"
#include "core/src/result.h"

namespace {

// An error that is one non-zero word, like the I/O error.
struct WordError {
  velk::u64 word;
};

} // namespace

template <> struct velk::core::result::ZeroNiche<WordError> {
  static constexpr bool value = true;
  static bool is_zero(const WordError *e) { return e->word == 0; }
  static void set_zero(WordError *e) { e->word = 0; }
  static void set_moved_from(WordError *e) { e->word = MOVED_FROM; }
  static constexpr velk::u64 MOVED_FROM = ~velk::u64{0};
};

namespace {

struct Pair {
  int a;
  int b;
};

using Res = velk::Result<int, int>;
using Unit = velk::Result<velk::Unit, WordError>;

struct Case {
  const char *name;
  void (*run)();
};

// `volatile` keeps the compiler from proving the outcome and dropping the
// access.
volatile int sink;

const Case CASES[] = {
    {"option_deref", [] { sink = *velk::Option<int>(); }},
    {"option_deref_const",
     [] {
       const velk::Option<int> o;
       sink = *o;
     }},
    {"option_arrow", [] { sink = velk::Option<Pair>()->a; }},
    {"option_ref_deref", [] { sink = *velk::Option<int &>(); }},
    {"option_ref_arrow", [] { sink = velk::Option<Pair &>()->b; }},
    {"result_value_ref",
     [] {
       Res r = velk::Err(1);
       sink = r.value_ref();
     }},
    {"result_take_value",
     [] {
       Res r = velk::Err(1);
       sink = std::move(r).take_value();
     }},
    {"result_error_ref",
     [] {
       Res r = velk::Ok(1);
       sink = r.error_ref();
     }},
    {"result_take_error",
     [] {
       Res r = velk::Ok(1);
       sink = std::move(r).take_error();
     }},
    {"niche_value_ref",
     [] {
       Unit r = velk::Err(WordError{7});
       (void)r.value_ref();
     }},
    {"niche_take_value",
     [] {
       Unit r = velk::Err(WordError{7});
       (void)r.take_value();
     }},
    {"niche_error_ref",
     [] {
       Unit r = velk::Ok();
       sink = static_cast<int>(r.error_ref().word);
     }},
    {"niche_take_error",
     [] {
       Unit r = velk::Ok();
       sink = static_cast<int>(std::move(r).take_error().word);
     }},
};

} // namespace

int main(int argc, char **argv) {
  if (argc != 2)
    return 2;
  for (const Case &c : CASES) {
    if (std::strcmp(c.name, argv[1]) == 0) {
      c.run();
      return 0;
    }
  }
  return 2;
}
