// A program outside the tree whose panic is raised by inline code of an
// installed header: an operator, which cannot take its caller's location,
// so the report names the header itself. It must name it relative to the
// include directory ("core/src/time.h"), never by the installed path.
#include "core/src/time.h"

int main(int argc, char **) {
  using velk::core::time::Duration;
  // The argument count keeps the overflow out of constant folding.
  const Duration near_max(~0ull - static_cast<unsigned>(argc - 1), 0);
  (void)(near_max + Duration(1, 0));
  return 0;
}
