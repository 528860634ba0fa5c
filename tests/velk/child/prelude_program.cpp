// A program that brings in the prelude with a using-directive and keeps
// using the C++ library beside it, qualified and unqualified; built once in
// ISO mode and once in GNU mode, where `unix` and `linux` are macros.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "velk/prelude.h"

using namespace velk::prelude;

namespace {

// The C++ library by its qualified names: `std` is still `::std`.
std::size_t qualified() {
  std::vector<std::string> words{"b", "a"};
  std::string moved = std::move(words[0]);
  std::sort(words.begin(), words.end());
  std::uint32_t n = static_cast<std::uint32_t>(moved.size() + words.size());
  return static_cast<std::size_t>(n);
}

// And unqualified, with the C++ library's names pulled in as well.
size_t unqualified() {
  using namespace std;
  vector<string> v{"x", "yz"};
  string s = move(v[1]);
  swap(v[0], s);
  return v[0].size() + s.size();
}

Option<u32> half(u32 x) {
  if (x % 2 != 0)
    return None;
  return Some(x / 2);
}

Result<i64, Str> checked(i64 x) {
  if (x < 0)
    return Err(Str("negative"));
  return Ok(x);
}

} // namespace

int main() {
  Vec<u8> bytes;
  bytes.push(u8{1});
  bytes.push(u8{2});
  String s = format<"{}+{}">(bytes.len(), qualified());
  Box<usize> boxed = Box<usize>::make(unqualified());
  Arc<i32> shared = Arc<i32>::make(-4);
  const Duration d = Duration::from_millis(1500);
  const Instant start = Instant::now();
  const isize diff = -3;
  const f64 ratio = 0.5;
  println<"{} {} {}">(s, *boxed, *shared);
  println<"{:?} {} {}">(d, diff, ratio);
  println<"{:?} {:?}">(half(8), half(3));
  println<"{} {}">(checked(5).unwrap_or(0), checked(-1).is_err());
  print<"{}">(start.elapsed() >= Duration::from_secs(0));
  println();
  eprint<"to ">();
  eprintln<"stderr">();
  return 0;
}
