// A reference into a temporary Option would dangle.
// expect: use of deleted function
#include "core/src/option.h"

velk::Option<int> make();
const int &snippet();
const int &snippet() { return make().unwrap_ref(); }
