// Unwrapping an lvalue Option of a move-only value would have to move out
// of a value the caller still holds.
// expect: `unwrap` on an lvalue copies, and the value type cannot be copied
#include "core/src/option.h"
#include "tests/core/result/compile_fail/move_only.h"

int snippet(velk::Option<MoveOnly> &o);
int snippet(velk::Option<MoveOnly> &o) { return o.unwrap().v; }
