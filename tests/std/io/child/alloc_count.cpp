// Replaces the heap entry points with counting ones, builds and drops the
// I/O errors of the scenario named by argv[1], and prints what was allocated
// and freed: "allocs=A frees=F live=L mismatched=M".
#include "std/src/io/error.h"
#include "std/src/io/error/const_errors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Counts the heap blocks taken and returned through the __velk_ entry points while one scenario
// runs. The entry points pass their work to counted_alloc and counted_free, which share the
// counters and a table of live blocks; main prints the totals once run has returned and its locals
// are destroyed. A free must name a live block and repeat the size and alignment it was allocated
// with, or it counts as mismatched. The state is plain globals without locking, so the allocations
// must come from one thread.
struct Block {
  void *ptr;
  size_t size;
  size_t align;
};

Block g_blocks[64];
int g_live = 0;
int g_allocs = 0;
int g_frees = 0;
int g_mismatched = 0;

void *counted_alloc(size_t size, size_t align, bool zeroed) {
  void *p = nullptr;
  // posix_memalign rejects alignments below the size of a pointer, so smaller ones are raised. The
  // table keeps the alignment that was asked for, because the free will repeat that one.
  if (posix_memalign(&p, align < sizeof(void *) ? sizeof(void *) : align,
                     size) != 0)
    return nullptr;
  if (zeroed)
    memset(p, 0, size);
  ++g_allocs;
  // A block beyond the 64th live one is counted but not recorded, so scenarios have to stay within
  // the table.
  if (g_live < 64)
    g_blocks[g_live++] = Block{p, size, align};
  return p;
}

void counted_free(void *ptr, size_t size, size_t align) {
  ++g_frees;
  for (int i = 0; i < g_live; ++i) {
    if (g_blocks[i].ptr != ptr)
      continue;
    if (g_blocks[i].size != size || g_blocks[i].align != align)
      ++g_mismatched;
    // The last live entry fills the gap, which keeps the table dense; order carries no meaning. If
    // the match is itself the last entry, it is copied onto itself.
    g_blocks[i] = g_blocks[--g_live];
    free(ptr);
    return;
  }
  ++g_mismatched; // never allocated here, or freed twice
}

} // namespace

extern "C" void *__velk_alloc(size_t size, size_t align) {
  return counted_alloc(size, align, false);
}
extern "C" void *__velk_alloc_zeroed(size_t size, size_t align) {
  return counted_alloc(size, align, true);
}
extern "C" void __velk_dealloc(void *ptr, size_t size, size_t align) {
  counted_free(ptr, size, align);
}
extern "C" void *__velk_realloc(void *ptr, size_t old_size, size_t align,
                                size_t new_size) {
  // A successful realloc adds one to both allocs and frees. On failure the old block is left as it
  // was and still belongs to the caller.
  void *p = counted_alloc(new_size, align, false);
  if (p == nullptr)
    return nullptr;
  memcpy(p, ptr, old_size < new_size ? old_size : new_size);
  counted_free(ptr, old_size, align);
  return p;
}

namespace {

using velk::std::io::Error;
using velk::std::io::ErrorKind;

struct Payload {
  char bytes[40];
};

// An error object without state, like the integer-conversion error.
struct Stateless {};

} // namespace

template <> struct velk::core::fmt::Display<Payload> {
  static Result fmt(const Payload &, Formatter &f) {
    return f.write_str("payload");
  }
};

template <> struct velk::core::fmt::Display<Stateless> {
  static Result fmt(const Stateless &, Formatter &f) {
    return f.write_str("stateless");
  }
};

static void run(const char *scenario) {
  namespace ce = velk::std::io::error::const_errors;
  if (strcmp(scenario, "os") == 0) {
    Error e = Error::from_raw_os_error(2);
    (void)e.kind();
  } else if (strcmp(scenario, "kind") == 0) {
    Error e(ErrorKind::TimedOut);
    (void)e.kind();
  } else if (strcmp(scenario, "const") == 0) {
    Error e = Error::from_static_message(ce::READ_EXACT_EOF);
    velk::std::io::Result<velk::Unit> r = velk::Err(static_cast<Error &&>(e));
    (void)r.is_err();
  } else if (strcmp(scenario, "custom-text") == 0) {
    Error e(ErrorKind::Other, "some text");
    (void)e.kind();
  } else if (strcmp(scenario, "custom-object") == 0) {
    Error e(ErrorKind::Other, Payload{});
    Error moved(static_cast<Error &&>(e));
    velk::std::io::Result<velk::Unit> r =
        velk::Err(static_cast<Error &&>(moved));
    Error back = std::move(r).take_error();
    // The error assigned over still owns a payload at this point, so a lost or doubled release
    // shows up in the counts.
    back = Error(ErrorKind::Other, Payload{});
  } else if (strcmp(scenario, "custom-empty") == 0) {
    Error e(ErrorKind::InvalidInput, Stateless{});
    (void)e.kind();
  } else {
    fprintf(stderr, "unknown scenario %s\n", scenario);
    exit(2);
  }
}

int main(int argc, char **argv) {
  if (argc != 2)
    return 2;
  // Leaves out whatever was allocated before main.
  g_allocs = g_frees = g_mismatched = g_live = 0;
  run(argv[1]);
  printf("allocs=%d frees=%d live=%d mismatched=%d\n", g_allocs, g_frees,
         g_live, g_mismatched);
  return 0;
}
