// A move-only error is not moved out of an lvalue either.
// expect: `unwrap_err` on an lvalue copies, and the error type cannot be copied
#include "core/src/result.h"
#include "tests/core/result/compile_fail/move_only.h"

int snippet(velk::Result<int, MoveOnly> &r);
int snippet(velk::Result<int, MoveOnly> &r) { return r.unwrap_err().v; }
