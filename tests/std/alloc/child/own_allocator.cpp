// A program that defines its own heap entry points, runs one scenario of
// library operations given by argv[1], and prints the calls that reached its
// allocator. The operations run inside libvelk.so, so every line shows the
// library calling the program's definitions.
#include <cstdio>

#include "alloc/src/boxed.h"
#include "alloc/src/raw_vec/raw_vec.h"
#include "alloc/src/string.h"
#include "alloc/src/vec/vec.h"
#include "std/src/io/error.h"
#include "tests/support/recording_allocator.h"

namespace ra = velk_test::recording_allocator;

namespace {

struct Record24 {
  velk::u64 a, b, c;
};
struct Record2K {
  velk::u64 words[256];
};
struct Empty {};

void push_bytes() {
  velk::Vec<velk::u8> v;
  for (int i = 0; i < 17; ++i)
    v.push(static_cast<velk::u8>(i));
}

void push_records24() {
  velk::Vec<Record24> v;
  for (velk::u64 i = 0; i < 5; ++i)
    v.push(Record24{i, i, i});
}

void push_records2k() {
  velk::Vec<Record2K> v;
  for (int i = 0; i < 3; ++i)
    v.push(Record2K{});
}

void reserve_beats_doubling() {
  velk::Vec<velk::u32> big = velk::Vec<velk::u32>::with_capacity(10);
  velk::Vec<velk::u32> small = velk::Vec<velk::u32>::with_capacity(10);
  for (velk::u32 i = 0; i < 10; ++i) {
    big.push(i);
    small.push(i);
  }
  big.reserve(100);
  small.reserve(5);
  std::printf("capacities %zu %zu\n", big.capacity(), small.capacity());
}

void string_growth() {
  velk::String s = velk::String::from("hello");
  s.push_str(", world");
  s.push(U'!');
  std::printf("text %.*s\n", static_cast<int>(s.len()), s.as_str().as_ptr());
}

void shrink() {
  velk::Vec<velk::u16> v = velk::Vec<velk::u16>::with_capacity(10);
  for (velk::u16 i = 0; i < 3; ++i)
    v.push(i);
  v.shrink_to_fit();
  v.clear();
  v.shrink_to_fit();
  std::printf("capacity %zu\n", v.capacity());
}

void boxes() {
  velk::Box<velk::u64> word = velk::Box<velk::u64>::make(7u);
  velk::Box<Empty> nothing = velk::Box<Empty>::make();
  velk::Box<velk::u8[]> none =
      velk::Box<velk::u8[]>::from_vec(velk::Vec<velk::u8>());
  std::printf("values %llu %zu\n", static_cast<unsigned long long>(*word),
              none.len());
}

void zeroed() {
  auto buf = velk::alloc::raw_vec::RawVec<velk::u32>::with_capacity_zeroed(4);
  std::printf("first %u\n", buf.ptr()[0]);
}

void try_reserve_refused() {
  velk::Vec<velk::u8> v;
  v.push(42);
  ra::refuse_size = 4096;
  auto r = v.try_reserve(4095); // 4096 bytes in all
  ra::refuse_size = 0;
  if (r.is_err()) {
    velk::Str m = r.error_ref().message();
    std::printf("error %.*s; size %zu\n", static_cast<int>(m.len()), m.as_ptr(),
                r.error_ref().layout.size());
  }
  std::printf("after capacity %zu len %zu first %u\n", v.capacity(), v.len(),
              v.as_slice().get_unchecked(0));
}

// Every allocation here happens inside the library, in code the program
// never compiled: the message is copied and the error record boxed by the
// out-of-line constructor, and both are freed out of line.
void io_error_message() {
  {
    velk::std::io::Error e(velk::std::io::ErrorKind::Other, "lost");
    std::printf("kind other %d\n",
                e.kind() == velk::std::io::ErrorKind::Other ? 1 : 0);
  }
}

constexpr ra::Scenario SCENARIOS[] = {
    {"push_bytes", push_bytes},
    {"push_records24", push_records24},
    {"push_records2k", push_records2k},
    {"reserve_beats_doubling", reserve_beats_doubling},
    {"string_growth", string_growth},
    {"shrink", shrink},
    {"boxes", boxes},
    {"zeroed", zeroed},
    {"try_reserve_refused", try_reserve_refused},
    {"io_error_message", io_error_message},
};

} // namespace

int main(int argc, char **argv) {
  return ra::run_scenario(argc, argv, SCENARIOS);
}
