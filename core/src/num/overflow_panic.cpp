// The panics of integer arithmetic. The messages are the checked
// operators' own, shared with core::panicking::panic_const.
#include "core/src/num/overflow_panic.h"

#include "core/src/panicking.h"

namespace velk::core::num::overflow_panic {

// The location is passed on, not taken here: the header's default argument is evaluated at the
// call, so it is the caller's.
void add(const panic::Location &location) {
  panicking::panic_const::panic_const_add_overflow(location);
}
void sub(const panic::Location &location) {
  panicking::panic_const::panic_const_sub_overflow(location);
}
void mul(const panic::Location &location) {
  panicking::panic_const::panic_const_mul_overflow(location);
}
// Two's complement has one such quotient per signed width: for i8, -128 / -1 is 128, one above the
// maximum.
void div(const panic::Location &location) {
  panicking::panic_const::panic_const_div_overflow(location);
}
// The same operands as for division: -128 % -1 is 0 in mathematics, but the quotient behind it
// does not fit i8.
void rem(const panic::Location &location) {
  panicking::panic_const::panic_const_rem_overflow(location);
}
void neg(const panic::Location &location) {
  panicking::panic_const::panic_const_neg_overflow(location);
}
void shl(const panic::Location &location) {
  panicking::panic_const::panic_const_shl_overflow(location);
}
void shr(const panic::Location &location) {
  panicking::panic_const::panic_const_shr_overflow(location);
}

} // namespace velk::core::num::overflow_panic

namespace velk::core::num::int_sqrt {

// The message is spelled out here, unlike the arithmetic panics above, which leave theirs to
// panic_const.
void panic_for_negative_argument(const panic::Location &location) {
  panicking::panic("argument of integer square root cannot be negative",
                   location);
}

} // namespace velk::core::num::int_sqrt
