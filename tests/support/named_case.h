// The main function of a child program made of named cases: argv[1] picks
// the case to run.
#pragma once

#include <cstddef>
#include <cstring>

namespace velk_test {

struct NamedCase {
  const char *name;
  void (*run)();
};

// Runs the case argv[1] names and returns 0 (unless the case ends the
// process itself); returns 2 for a missing or unknown name.
template <std::size_t N>
int run_named_case(int argc, char **argv, const NamedCase (&cases)[N]) {
  if (argc != 2)
    return 2;
  for (const NamedCase &c : cases) {
    if (std::strcmp(c.name, argv[1]) == 0) {
      c.run();
      return 0;
    }
  }
  return 2;
}

} // namespace velk_test
