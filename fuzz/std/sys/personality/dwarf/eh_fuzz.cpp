// Random LSDA bytes and instruction offsets through the call-site reader: it
// either decides an action or reports Malformed, and it never reads outside
// the bytes it is given.
//
// Input layout (missing bytes read as zero):
//   bytes 0-1   the instruction's offset from the function start
//   byte 2      bit 0: the text-relative base callback reports 0 (no base)
//   bytes 3-    the table, copied into a block of exactly its size so that
//               the address sanitizer sees any read past it
//
// Beyond survival it checks that the decision depends only on the bytes the
// reader says it read: the high-water mark lies inside the table, the same
// table cut at the mark decides the same, and cut one byte short of the mark
// it is malformed (reads move forward, so the read that reached the mark is
// the one that fails).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_input.h"
#include "std/src/sys/personality/dwarf/eh.h"

namespace {

namespace eh = velk::std::sys::personality::dwarf::eh;
using velk::std::sys::personality::dwarf::DwarfReader;

constexpr std::uintptr_t FUNC_START = 0x10000;

std::uintptr_t text_base(void *) { return 0x400000; }
std::uintptr_t data_base(void *) { return 0x600000; }
std::uintptr_t no_base(void *) { return 0; }

struct Outcome {
  bool malformed;
  eh::EHAction action;
  std::size_t high_water; // bytes from the table's start
};

Outcome decide(const std::uint8_t *table, std::size_t len,
               const eh::EHContext &cx) {
  DwarfReader reader = DwarfReader::over(table, len);
  auto r = eh::find_eh_action(velk::SomeRef(reader), cx);
  const std::size_t mark =
      reader.high_water - reinterpret_cast<std::uintptr_t>(table);
  if (r.is_err())
    return {true, {eh::EHActionKind::None, 0}, mark};
  return {false, r.value_ref(), mark};
}

bool same(const Outcome &a, const Outcome &b) {
  return a.malformed == b.malformed && (a.malformed || a.action == b.action);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  const std::uintptr_t offset = velk_fuzz::read_le(data, size, 0, 2);
  const bool no_text_base = velk_fuzz::read_le(data, size, 2, 1) & 1;
  const std::size_t len = size > 3 ? size - 3 : 0;
  std::unique_ptr<std::uint8_t[]> table(new std::uint8_t[len ? len : 1]);
  if (len)
    std::memcpy(table.get(), data + 3, len);

  const eh::EHContext cx{FUNC_START + offset, FUNC_START,
                         no_text_base ? no_base : text_base, data_base,
                         nullptr};
  const Outcome full = decide(table.get(), len, cx);
  if (full.high_water > len)
    __builtin_trap();
  if (!full.malformed) {
    const eh::EHAction &a = full.action;
    const bool has_pad = a.kind == eh::EHActionKind::Cleanup ||
                         a.kind == eh::EHActionKind::Catch ||
                         a.kind == eh::EHActionKind::Filter;
    if (!has_pad && a.landing_pad != 0)
      __builtin_trap();
  }

  if (!same(decide(table.get(), full.high_water, cx), full))
    __builtin_trap();
  if (full.high_water > 0 &&
      !decide(table.get(), full.high_water - 1, cx).malformed)
    __builtin_trap();
  return 0;
}
