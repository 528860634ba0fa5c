// Each unchecked accessor of Option and Result used against its
// precondition, compiled in the checked tier whatever the build's tier (the
// checks are inline, so this translation unit alone decides).
#undef VELK_COPT_HARDENED
#define VELK_COPT_HARDENED 1

#include "core/src/option.h"
#include "core/src/result.h"
#include "tests/support/named_case.h"
#include "tests/support/word_error.h"

namespace {

using velk_test::WordError;

struct Pair {
  int a;
  int b;
};

using Res = velk::Result<int, int>;
using Unit = velk::Result<velk::Unit, WordError>;

// `volatile` keeps the compiler from proving the outcome and dropping the
// access.
volatile int sink;

const velk_test::NamedCase CASES[] = {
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
  return velk_test::run_named_case(argc, argv, CASES);
}
