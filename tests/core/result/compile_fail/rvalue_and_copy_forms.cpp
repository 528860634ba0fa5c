// What is allowed: moving out of rvalues, copying out of lvalues of a
// copyable type, and the propagation macros over move-only values.
// expect: success
#include "core/src/option.h"
#include "core/src/result.h"
#include "tests/core/result/compile_fail/move_only.h"

velk::Result<MoveOnly, MoveOnly> make();
velk::Result<velk::Unit, MoveOnly> check();

velk::Result<int, MoveOnly> snippet(velk::Option<MoveOnly> &o,
                                    velk::Option<int> &i,
                                    velk::Result<int, int> &r);
velk::Result<int, MoveOnly> snippet(velk::Option<MoveOnly> &o,
                                    velk::Option<int> &i,
                                    velk::Result<int, int> &r) {
  int sum = velk::cxx::move(o).unwrap().v + i.unwrap() + i.expect("i") +
            i.unwrap_or(0) + r.unwrap() + r.take_value() + r.unwrap_or(1);
  VELK_TRY_ASSIGN(MoveOnly m, make());
  VELK_TRY(check());
  return velk::Ok(sum + m.v);
}
