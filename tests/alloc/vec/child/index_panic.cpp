// Breaks the index contract of one vector operation, named by argv[1], on a
// vector of length 3.
#include <cstring>

#include "alloc/src/vec/vec.h"

int main(int argc, char **argv) {
  if (argc != 2)
    return 2;
  velk::Vec<int> v;
  for (int i = 0; i < 3; ++i)
    v.push(i);
  const char *what = argv[1];
  if (std::strcmp(what, "insert") == 0)
    v.insert(4, 9);
  if (std::strcmp(what, "remove") == 0)
    (void)v.remove(3);
  if (std::strcmp(what, "swap_remove") == 0)
    (void)v.swap_remove(7);
  if (std::strcmp(what, "split_off") == 0)
    (void)v.split_off(5);
  return 3;
}
