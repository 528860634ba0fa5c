// `expect` follows `unwrap`: no move out of an lvalue.
// expect: `expect` on an lvalue copies, and the value type cannot be copied
#include "core/src/option.h"
#include "tests/core/result/compile_fail/move_only.h"

int snippet(velk::Option<MoveOnly> &o);
int snippet(velk::Option<MoveOnly> &o) { return o.expect("present").v; }
