// A constant above U+10FFFF, passed where a Char is taken.
// expect: character_constant_is_not_a_unicode_scalar_value
#include "core/src/char/char.h"

void take(velk::Char c);
void snippet();
void snippet() { take(U'\x110000'); }
