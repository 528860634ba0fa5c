// A program outside the tree that reads standard input's lines, sorts them
// and prints them, through the umbrella headers alone;
// tools/check_install.sh feeds it and compares its output.
#include "velk/io.h"
#include "velk/print.h"
#include "velk/process.h"
#include "velk/sort.h"
#include "velk/string.h"
#include "velk/vec.h"

#include <utility>

namespace {

int probe_main() {
  velk::Vec<velk::String> lines;
  auto reader = velk::std::io::stdin().lines();
  for (auto line = reader.next(); line.is_some(); line = reader.next())
    lines.push(std::move(*line).expect("standard input reads"));
  velk::sort(lines.as_mut_slice());
  for (const velk::String &line : lines)
    velk::println<"{}">(line);
  velk::eprintln<"{} lines">(lines.len());
  return 0;
}

} // namespace

VELK_MAIN(probe_main)
