// A program-defined heap: definitions of the four allocation entry points
// that record every call and forward to the system allocator, optionally
// refusing one request size. Include it in exactly one file of a child
// program; the dynamic linker then routes the library's own allocations here.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "tests/support/named_case.h"

extern "C" {
void *__rdl_alloc(std::size_t size, std::size_t align);
void *__rdl_alloc_zeroed(std::size_t size, std::size_t align);
void __rdl_dealloc(void *ptr, std::size_t size, std::size_t align);
void *__rdl_realloc(void *ptr, std::size_t old_size, std::size_t align,
                    std::size_t new_size);
}

namespace velk_test::recording_allocator {

enum class Op { Alloc, AllocZeroed, Realloc, Dealloc };

struct Call {
  Op op;
  std::size_t a, b, c; // the call's size arguments, in order
};

// Fixed storage: recording must not allocate.
inline constexpr int MAX_CALLS = 512;
inline Call calls[MAX_CALLS];
inline int call_count = 0;
inline bool recording = false;
// A request of exactly this many bytes is refused (0: none), as a heap that
// has run out would.
inline std::size_t refuse_size = 0;
// Whether each call also writes a line to standard error at once, for
// programs that do not live to print the log.
inline bool echo_to_stderr = false;
// Blocks handed out and not yet freed, recording or not.
inline long live_blocks = 0;

inline void record(Op op, std::size_t a, std::size_t b, std::size_t c) {
  if (echo_to_stderr) {
    static const char line[] = "allocator called\n";
    (void)!write(2, line, sizeof line - 1);
  }
  if (!recording || call_count == MAX_CALLS)
    return;
  calls[call_count++] = Call{op, a, b, c};
}

// The recorded calls, one per line: "alloc SIZE ALIGN",
// "alloc_zeroed SIZE ALIGN", "realloc OLD ALIGN NEW", "dealloc SIZE ALIGN".
inline std::string log() {
  std::string out;
  char line[96];
  for (int i = 0; i < call_count; ++i) {
    const Call &c = calls[i];
    switch (c.op) {
    case Op::Alloc:
      std::snprintf(line, sizeof line, "alloc %zu %zu\n", c.a, c.b);
      break;
    case Op::AllocZeroed:
      std::snprintf(line, sizeof line, "alloc_zeroed %zu %zu\n", c.a, c.b);
      break;
    case Op::Realloc:
      std::snprintf(line, sizeof line, "realloc %zu %zu %zu\n", c.a, c.b, c.c);
      break;
    case Op::Dealloc:
      std::snprintf(line, sizeof line, "dealloc %zu %zu\n", c.a, c.b);
      break;
    }
    out += line;
  }
  return out;
}

// One scenario of a child program: a name for argv[1] and the operations to
// record.
using Scenario = NamedCase;

// The main function of a child program made of scenarios: runs the one
// argv[1] names with recording on and prints the log to standard output.
// Returns 2, printing nothing, for a missing or unknown name.
template <std::size_t N>
int run_scenario(int argc, char **argv, const Scenario (&scenarios)[N]) {
  if (argc != 2)
    return 2;
  for (const Scenario &s : scenarios) {
    if (std::strcmp(s.name, argv[1]) != 0)
      continue;
    recording = true;
    s.run();
    recording = false;
    std::fputs(log().c_str(), stdout);
    return 0;
  }
  return 2;
}

} // namespace velk_test::recording_allocator

extern "C" {

void *__velk_alloc(std::size_t size, std::size_t align) {
  namespace ra = velk_test::recording_allocator;
  ra::record(ra::Op::Alloc, size, align, 0);
  if (size == ra::refuse_size)
    return nullptr;
  void *block = __rdl_alloc(size, align);
  ra::live_blocks += block != nullptr;
  return block;
}

void *__velk_alloc_zeroed(std::size_t size, std::size_t align) {
  namespace ra = velk_test::recording_allocator;
  ra::record(ra::Op::AllocZeroed, size, align, 0);
  if (size == ra::refuse_size)
    return nullptr;
  void *block = __rdl_alloc_zeroed(size, align);
  ra::live_blocks += block != nullptr;
  return block;
}

void *__velk_realloc(void *ptr, std::size_t old_size, std::size_t align,
                     std::size_t new_size) {
  namespace ra = velk_test::recording_allocator;
  ra::record(ra::Op::Realloc, old_size, align, new_size);
  if (new_size == ra::refuse_size)
    return nullptr;
  return __rdl_realloc(ptr, old_size, align, new_size);
}

void __velk_dealloc(void *ptr, std::size_t size, std::size_t align) {
  namespace ra = velk_test::recording_allocator;
  ra::record(ra::Op::Dealloc, size, align, 0);
  --ra::live_blocks;
  __rdl_dealloc(ptr, size, align);
}

} // extern "C"
