// The VELK_TRY idiom without the move: taking the value out of an lvalue.
// expect: `take_value` on an lvalue copies, and the value type cannot be copied
#include "core/src/result.h"
#include "tests/core/result/compile_fail/move_only.h"

int snippet(velk::Result<MoveOnly, int> &r);
int snippet(velk::Result<MoveOnly, int> &r) { return r.take_value().v; }
