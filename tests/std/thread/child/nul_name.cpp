// Makes a thread handle whose name, chosen by argv[1], holds a NUL byte;
// the library must refuse it with a panic.
#include <cstring>

#include "alloc/src/string.h"
#include "core/src/str/str.h"
#include "std/src/thread/thread.h"

namespace {

struct Name {
  const char *operation;
  const char *bytes;
  velk::usize len;
};
constexpr Name NAMES[] = {
    {"inside", "abc\0d", 5},
    {"first", "\0x", 2},
    {"last", "hi\0", 3},
    {"two", "a\0b\0", 4},
};

} // namespace

int main(int argc, char **argv) {
  if (argc != 2)
    return 2;
  for (const Name &n : NAMES) {
    if (std::strcmp(n.operation, argv[1]) != 0)
      continue;
    velk::std::thread::Thread t = velk::std::thread::Thread::new_(
        velk::std::thread::ThreadId::from_u64_unchecked(1),
        velk::Some(velk::String::from(velk::Str(n.bytes, n.len))));
    return 3; // not reached: the name was accepted
  }
  return 2;
}
