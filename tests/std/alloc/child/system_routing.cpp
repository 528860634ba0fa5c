// Interposes the C library's malloc family, calls one heap entry point given
// on the command line, and prints which C functions served it. Forwarding
// goes to the real functions found with dlsym(RTLD_NEXT, ...).
//
//   system_routing alloc SIZE ALIGN
//   system_routing alloc_zeroed SIZE ALIGN
//   system_routing realloc OLD ALIGN NEW [fail]
//   system_routing dealloc SIZE ALIGN
//
// posix_memalign blocks are filled with SENTINEL up to SLACK bytes past
// their size, so a copy that moves more than it should is visible. With
// "fail", posix_memalign reports ENOMEM while the call runs.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>

#include "alloc/src/alloc/global.h"

namespace {

using MallocFn = void *(*)(std::size_t);
using CallocFn = void *(*)(std::size_t, std::size_t);
using ReallocFn = void *(*)(void *, std::size_t);
using FreeFn = void (*)(void *);
using MemalignFn = int (*)(void **, std::size_t, std::size_t);

MallocFn real_malloc;
CallocFn real_calloc;
ReallocFn real_realloc;
FreeFn real_free;
MemalignFn real_memalign;

// dlsym may allocate before the real functions are known; those requests
// come from here and are never freed.
alignas(16) unsigned char bootstrap[16384];
std::size_t bootstrap_used;
bool resolving;

void *bootstrap_alloc(std::size_t size) {
  std::size_t at = (bootstrap_used + 15) & ~static_cast<std::size_t>(15);
  if (at + size > sizeof bootstrap)
    return nullptr;
  bootstrap_used = at + size;
  return bootstrap + at;
}

bool from_bootstrap(void *p) {
  auto *b = static_cast<unsigned char *>(p);
  return b >= bootstrap && b < bootstrap + sizeof bootstrap;
}

void resolve() {
  if (real_malloc != nullptr || resolving)
    return;
  resolving = true;
  real_calloc = reinterpret_cast<CallocFn>(dlsym(RTLD_NEXT, "calloc"));
  real_realloc = reinterpret_cast<ReallocFn>(dlsym(RTLD_NEXT, "realloc"));
  real_free = reinterpret_cast<FreeFn>(dlsym(RTLD_NEXT, "free"));
  real_memalign =
      reinterpret_cast<MemalignFn>(dlsym(RTLD_NEXT, "posix_memalign"));
  real_malloc = reinterpret_cast<MallocFn>(dlsym(RTLD_NEXT, "malloc"));
  resolving = false;
}

constexpr unsigned char SENTINEL = 0xA5;
constexpr std::size_t SLACK = 64;

bool recording;
bool fail_memalign;
void *last_memalign_block;
char log_text[1024];
std::size_t log_len;

void note(const char *line) {
  if (!recording)
    return;
  std::size_t n = std::strlen(line);
  if (log_len + n < sizeof log_text) {
    std::memcpy(log_text + log_len, line, n);
    log_len += n;
  }
}

// Formats without allocating: snprintf of integers does not touch the heap.
template <class... A> void notef(const char *format, A... args) {
  if (!recording)
    return;
  char line[96];
  std::snprintf(line, sizeof line, format, args...);
  note(line);
}

} // namespace

extern "C" {

void *malloc(std::size_t size) {
  resolve();
  if (real_malloc == nullptr)
    return bootstrap_alloc(size);
  notef("malloc %zu\n", size);
  return real_malloc(size);
}

void *calloc(std::size_t n, std::size_t size) {
  resolve();
  if (real_calloc == nullptr)
    return bootstrap_alloc(n * size); // zeroed
  notef("calloc %zu %zu\n", n, size);
  return real_calloc(n, size);
}

void *realloc(void *p, std::size_t size) {
  resolve();
  notef("realloc %zu\n", size);
  return real_realloc(p, size);
}

void free(void *p) {
  if (p == nullptr || from_bootstrap(p))
    return;
  resolve();
  note("free\n");
  real_free(p);
}

int posix_memalign(void **out, std::size_t align, std::size_t size) {
  resolve();
  notef("posix_memalign %zu %zu\n", align, size);
  if (recording && fail_memalign)
    return ENOMEM;
  int rc = real_memalign(out, align, size + SLACK);
  if (rc == 0) {
    std::memset(*out, SENTINEL, size + SLACK);
    last_memalign_block = *out;
  }
  return rc;
}

} // extern "C"

namespace {

std::size_t arg(char **argv, int i) {
  return static_cast<std::size_t>(std::strtoull(argv[i], nullptr, 10));
}

void fill_pattern(unsigned char *p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    p[i] = static_cast<unsigned char>(i * 7 + 1);
}

bool has_pattern(const unsigned char *p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != static_cast<unsigned char>(i * 7 + 1))
      return false;
  return true;
}

bool aligned(const void *p, std::size_t align) {
  return reinterpret_cast<std::uintptr_t>(p) % align == 0;
}

void finish(const std::string &result) {
  recording = false;
  std::fwrite(log_text, 1, log_len, stdout);
  std::printf("%s\n", result.c_str());
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 4)
    return 2;
  std::string op = argv[1];
  if (op == "alloc" || op == "alloc_zeroed") {
    std::size_t size = arg(argv, 2), align = arg(argv, 3);
    recording = true;
    void *p = op == "alloc" ? __velk_alloc(size, align)
                            : __velk_alloc_zeroed(size, align);
    recording = false;
    bool zero = true;
    if (op == "alloc_zeroed")
      for (std::size_t i = 0; i < size; ++i)
        zero = zero && static_cast<unsigned char *>(p)[i] == 0;
    finish(p == nullptr                    ? "null"
           : !aligned(p, align)            ? "misaligned"
           : op == "alloc_zeroed" && !zero ? "not zeroed"
                                           : "ok");
    __velk_dealloc(p, size, align);
    return 0;
  }
  if (op == "dealloc") {
    std::size_t size = arg(argv, 2), align = arg(argv, 3);
    void *p = __velk_alloc(size, align);
    recording = true;
    __velk_dealloc(p, size, align);
    finish("ok");
    return 0;
  }
  if (op == "realloc" && argc >= 5) {
    std::size_t old_size = arg(argv, 2), align = arg(argv, 3),
                new_size = arg(argv, 4);
    fail_memalign = argc == 6 && std::strcmp(argv[5], "fail") == 0;
    auto *old_block =
        static_cast<unsigned char *>(__velk_alloc(old_size, align));
    fill_pattern(old_block, old_size);
    recording = true;
    auto *fresh = static_cast<unsigned char *>(
        __velk_realloc(old_block, old_size, align, new_size));
    recording = false;
    if (fresh == nullptr) {
      // The old block must still be allocated and hold its bytes.
      bool intact = has_pattern(old_block, old_size);
      finish(intact ? "null, old block intact" : "null, old block damaged");
      __velk_dealloc(old_block, old_size, align);
      return 0;
    }
    std::size_t keep = old_size < new_size ? old_size : new_size;
    std::string result = has_pattern(fresh, keep) ? "copied" : "not copied";
    if (!aligned(fresh, align))
      result += ", misaligned";
    if (fresh != old_block && fresh == last_memalign_block) {
      // A fresh sentinel-filled block: nothing past `keep` may be touched.
      bool untouched = true;
      for (std::size_t i = keep; i < new_size + SLACK; ++i)
        untouched = untouched && fresh[i] == SENTINEL;
      if (!untouched)
        result += ", overran";
    }
    finish(result);
    __velk_dealloc(fresh, new_size, align);
    return 0;
  }
  return 2;
}
