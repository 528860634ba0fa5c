// Refuses the allocation of the 24-byte custom-error record, so that making
// a custom error takes the out-of-memory path.
#include "std/src/io/error.h"

#include <cstdlib>
#include <cstring>

extern "C" void *__velk_alloc(size_t size, size_t align) {
  if (size == 24 && align == 8)
    return nullptr;
  void *p = nullptr;
  return posix_memalign(&p, align < 8 ? 8 : align, size) == 0 ? p : nullptr;
}
extern "C" void *__velk_alloc_zeroed(size_t size, size_t align) {
  void *p = __velk_alloc(size, align);
  if (p != nullptr)
    memset(p, 0, size);
  return p;
}
extern "C" void __velk_dealloc(void *ptr, size_t, size_t) { free(ptr); }
extern "C" void *__velk_realloc(void *ptr, size_t old_size, size_t align,
                                size_t new_size) {
  void *p = __velk_alloc(new_size, align);
  if (p == nullptr)
    return nullptr;
  memcpy(p, ptr, old_size < new_size ? old_size : new_size);
  free(ptr);
  return p;
}

namespace {
// Not 24 bytes, so only the record itself is refused.
struct Payload {
  char bytes[40];
};
} // namespace

template <> struct velk::core::fmt::Display<Payload> {
  static Result fmt(const Payload &, Formatter &f) {
    return f.write_str("payload");
  }
};

int main() {
  velk::std::io::Error e(velk::std::io::ErrorKind::Other, Payload{});
  return static_cast<int>(e.kind()); // not reached
}
