// The LSDA reader on byte tables: every value format and application of the
// pointer encodings, LEB128, and the call-site and action decisions, with the
// malformed inputs each reports as Malformed.
#include "std/src/sys/personality/dwarf/eh.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

namespace velk::std::sys::personality::dwarf::eh {
// Named kinds in failure messages.
void PrintTo(const EHAction &a, ::std::ostream *os);
} // namespace velk::std::sys::personality::dwarf::eh

namespace {

namespace eh = velk::std::sys::personality::dwarf::eh;
using eh::EHAction;
using eh::EHActionKind;
using velk::std::sys::personality::dwarf::DwarfReader;

const char *kind_name(EHActionKind k) {
  switch (k) {
  case EHActionKind::None:
    return "None";
  case EHActionKind::Cleanup:
    return "Cleanup";
  case EHActionKind::Catch:
    return "Catch";
  case EHActionKind::Filter:
    return "Filter";
  case EHActionKind::Terminate:
    return "Terminate";
  }
  return "?";
}

std::uintptr_t addr(const void *p) {
  return reinterpret_cast<std::uintptr_t>(p);
}

// Bytes at a chosen distance past an 8-byte boundary, so that the aligned
// application has something to skip.
struct Bytes {
  alignas(8) std::uint8_t storage[256] = {};
  std::size_t skew = 0;
  std::size_t len = 0;

  Bytes(std::initializer_list<std::uint8_t> bytes, std::size_t at = 0)
      : skew(at), len(bytes.size()) {
    std::size_t i = 0;
    for (std::uint8_t b : bytes)
      storage[skew + i++] = b;
  }
  const std::uint8_t *data() const { return storage + skew; }
  DwarfReader reader() const { return DwarfReader::over(data(), len); }
};

constexpr std::uintptr_t TEXT_BASE = 0x40000;
constexpr std::uintptr_t DATA_BASE = 0x80000;
constexpr std::uintptr_t FUNC_START = 0x1000;

std::uintptr_t text_base(void *) { return TEXT_BASE; }
std::uintptr_t data_base(void *) { return DATA_BASE; }
std::uintptr_t zero_base(void *) { return 0; }

eh::EHContext context(std::uintptr_t ip = FUNC_START,
                      std::uintptr_t func_start = FUNC_START) {
  return eh::EHContext{ip, func_start, text_base, data_base, nullptr};
}

std::optional<std::uintptr_t> offset(const Bytes &b, std::uint8_t encoding,
                                     std::size_t *consumed = nullptr) {
  DwarfReader r = b.reader();
  auto v = eh::read_encoded_offset(r, encoding);
  if (consumed)
    *consumed = r.ptr - addr(b.data());
  if (v.is_err())
    return std::nullopt;
  return v.value_ref();
}

struct OffsetCase {
  const char *what;
  std::uint8_t encoding;
  Bytes bytes;
  std::uintptr_t value;
  std::size_t consumed;
};

TEST(ReadEncodedOffset, ReadsEveryValueFormat) {
  const OffsetCase cases[] = {
      {"absptr",
       0x00,
       {1, 2, 3, 4, 5, 6, 7, 0x88, 0xaa},
       0x8807060504030201,
       8},
      {"uleb128", 0x01, {0xe5, 0x8e, 0x26, 0xaa}, 624485, 3},
      {"udata2", 0x02, {0xfe, 0xff, 0xaa}, 0xfffe, 2},
      {"udata4", 0x03, {0xfc, 0xff, 0xff, 0xff, 0xaa}, 0xfffffffc, 4},
      {"udata8", 0x04, {0, 0, 0, 0, 0, 0, 0, 0x80}, 0x8000000000000000, 8},
      {"sleb128", 0x09, {0x80, 0x7f}, static_cast<std::uintptr_t>(-128), 2},
      {"sdata2", 0x0a, {0xfe, 0xff}, static_cast<std::uintptr_t>(-2), 2},
      {"sdata2 positive", 0x0a, {0xff, 0x7f}, 0x7fff, 2},
      {"sdata4",
       0x0b,
       {0xfc, 0xff, 0xff, 0xff},
       static_cast<std::uintptr_t>(-4),
       4},
      {"sdata8",
       0x0c,
       {0xf8, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
       static_cast<std::uintptr_t>(-8),
       8},
      // The application bits play no part in reading the value.
      {"pcrel sdata4",
       0x1b,
       {0xfc, 0xff, 0xff, 0xff},
       static_cast<std::uintptr_t>(-4),
       4},
      {"indirect udata2", 0x82, {0x34, 0x12}, 0x1234, 2},
  };
  for (const OffsetCase &c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t consumed = 0;
    EXPECT_EQ(offset(c.bytes, c.encoding, &consumed), c.value);
    EXPECT_EQ(consumed, c.consumed);
  }
}

TEST(ReadEncodedOffset, RejectsUnknownFormatsAndShortTables) {
  const Bytes eight = {1, 2, 3, 4, 5, 6, 7, 8};
  for (std::uint8_t format : {0x5, 0x6, 0x7, 0x8, 0xd, 0xe, 0xf}) {
    SCOPED_TRACE(static_cast<int>(format));
    EXPECT_EQ(offset(eight, format), std::nullopt);
  }
  const struct {
    std::uint8_t encoding;
    Bytes bytes;
  } short_cases[] = {
      {0x00, {1, 2, 3, 4, 5, 6, 7}},
      {0x01, {0x80, 0x80}},
      {0x02, {1}},
      {0x03, {1, 2, 3}},
      {0x04, {}},
      {0x09, {0xff}},
      {0x0a, {1}},
      {0x0b, {1, 2, 3}},
      {0x0c, {1, 2, 3, 4}},
  };
  for (const auto &c : short_cases) {
    SCOPED_TRACE(static_cast<int>(c.encoding));
    std::size_t consumed = 99;
    EXPECT_EQ(offset(c.bytes, c.encoding, &consumed), std::nullopt);
    EXPECT_EQ(consumed, 0u) << "a failed read moved the cursor";
  }
}

struct LebCase {
  Bytes bytes;
  std::uint64_t value; // the two's-complement pattern for SLEB128
  std::size_t consumed;
};

TEST(DwarfReader, DecodesUleb128WithoutOverflowCheck) {
  const LebCase cases[] = {
      {{0x00}, 0, 1},
      {{0x7f}, 127, 1},
      {{0x80, 0x01}, 128, 2},
      {{0xff, 0x7f, 0xaa}, 16383, 2},
      // A redundant continuation still ends at the first byte below 0x80.
      {{0x81, 0x80, 0x80, 0x00}, 1, 4},
      {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}, ~0ull, 10},
      // Bits beyond the 64th are dropped, not reported.
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0xfe, 0x01},
       0,
       11},
  };
  for (const LebCase &c : cases) {
    DwarfReader r = c.bytes.reader();
    auto v = r.read_uleb128();
    ASSERT_TRUE(v.is_some());
    EXPECT_EQ(*v, c.value);
    EXPECT_EQ(r.ptr - addr(c.bytes.data()), c.consumed);
  }
  const Bytes unterminated = {0x80, 0x80};
  DwarfReader r = unterminated.reader();
  EXPECT_TRUE(r.read_uleb128().is_none());
  EXPECT_EQ(r.ptr, addr(unterminated.data()));
}

TEST(DwarfReader, DecodesSleb128SignExtendingFromBitSix) {
  const LebCase cases[] = {
      {{0x00}, 0, 1},
      {{0x3f}, 63, 1},
      {{0x40}, static_cast<std::uint64_t>(-64), 1},
      {{0x7f}, static_cast<std::uint64_t>(-1), 1},
      {{0xc0, 0x00}, 64, 2},
      {{0x80, 0x7f}, static_cast<std::uint64_t>(-128), 2},
      {{0x9b, 0xf1, 0x59}, static_cast<std::uint64_t>(-624485), 3},
      // Ten bytes carry 70 bits: no extension past the 64th.
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x7f},
       0x8000000000000000ull,
       10},
  };
  for (const LebCase &c : cases) {
    DwarfReader r = c.bytes.reader();
    auto v = r.read_sleb128();
    ASSERT_TRUE(v.is_some());
    EXPECT_EQ(static_cast<std::uint64_t>(*v), c.value);
    EXPECT_EQ(r.ptr - addr(c.bytes.data()), c.consumed);
  }
  const Bytes unterminated = {0xff};
  DwarfReader r = unterminated.reader();
  EXPECT_TRUE(r.read_sleb128().is_none());
}

std::optional<std::uintptr_t> pointer(const Bytes &b, std::uint8_t encoding,
                                      const eh::EHContext &cx,
                                      std::size_t *consumed = nullptr) {
  DwarfReader r = b.reader();
  auto v = eh::read_encoded_pointer(r, cx, encoding);
  if (consumed)
    *consumed = r.ptr - addr(b.data());
  if (v.is_err())
    return std::nullopt;
  return v.value_ref();
}

TEST(ReadEncodedPointer, AddsTheBaseOfEachApplication) {
  const Bytes sdata4 = {0xf0, 0xff, 0xff, 0xff}; // -16
  const eh::EHContext cx = context();
  const std::uintptr_t at = addr(sdata4.data());
  EXPECT_EQ(pointer(sdata4, 0x1b, cx), at - 16) << "pcrel";
  EXPECT_EQ(pointer(sdata4, 0x2b, cx), TEXT_BASE - 16) << "textrel";
  EXPECT_EQ(pointer(sdata4, 0x3b, cx), DATA_BASE - 16) << "datarel";
  EXPECT_EQ(pointer(sdata4, 0x4b, cx), FUNC_START - 16) << "funcrel";

  const Bytes uleb = {0x90, 0x01}; // 144
  EXPECT_EQ(pointer(uleb, 0x21, cx), TEXT_BASE + 144);
  EXPECT_EQ(pointer(uleb, 0x41, cx), FUNC_START + 144);

  // The value wraps around the address space rather than failing.
  const Bytes udata8 = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  EXPECT_EQ(pointer(udata8, 0x44, cx), FUNC_START - 1);
}

TEST(ReadEncodedPointer, WithoutABaseTakesOnlyARawAddress) {
  const Bytes raw = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
  const eh::EHContext cx = context();
  EXPECT_EQ(pointer(raw, 0x00, cx), 0x0102030405060708u);
  for (std::uint8_t format : {0x01, 0x02, 0x03, 0x04, 0x09, 0x0b, 0x0c}) {
    SCOPED_TRACE(static_cast<int>(format));
    EXPECT_EQ(pointer(raw, format, cx), std::nullopt) << "absolute";
    EXPECT_EQ(pointer(raw, 0x50 | format, cx), std::nullopt) << "aligned";
  }
  // A callback that reports no base leaves the same rule.
  const eh::EHContext no_bases{FUNC_START, FUNC_START, zero_base, zero_base,
                               nullptr};
  EXPECT_EQ(pointer(raw, 0x20, no_bases), 0x0102030405060708u);
  EXPECT_EQ(pointer(raw, 0x23, no_bases), std::nullopt);
  EXPECT_EQ(pointer(raw, 0x33, no_bases), std::nullopt);
}

TEST(ReadEncodedPointer, RejectsBadApplicationsAndOmit) {
  const Bytes raw = {1, 0, 0, 0, 0, 0, 0, 0};
  const eh::EHContext cx = context();
  EXPECT_EQ(pointer(raw, 0x60, cx), std::nullopt);
  EXPECT_EQ(pointer(raw, 0x70, cx), std::nullopt);
  EXPECT_EQ(pointer(raw, 0x63, cx), std::nullopt);
  EXPECT_EQ(pointer(raw, eh::DW_EH_PE_omit, cx), std::nullopt);
  // Relative to a function whose start is unknown.
  EXPECT_EQ(pointer(raw, 0x43, context(FUNC_START, 0)), std::nullopt);
}

TEST(ReadEncodedPointer, AlignedSkipsToTheNextEightByteBoundary) {
  for (std::size_t skew = 0; skew < 8; ++skew) {
    SCOPED_TRACE(skew);
    // The value sits at the first boundary at or after the reader.
    const std::size_t pad = (8 - skew) % 8;
    Bytes b({}, skew);
    b.len = pad + 8;
    for (std::size_t i = 0; i < pad; ++i)
      b.storage[skew + i] = 0xee;
    const std::uint8_t value[8] = {0x11, 0x22, 0x33, 0x44,
                                   0x55, 0x66, 0x77, 0x08};
    std::memcpy(b.storage + skew + pad, value, 8);
    std::size_t consumed = 0;
    EXPECT_EQ(pointer(b, 0x50, context(), &consumed), 0x0877665544332211u);
    EXPECT_EQ(consumed, pad + 8);
    // Without room for the value after the padding, the table is short.
    b.len = pad + 7;
    EXPECT_EQ(pointer(b, 0x50, context()), std::nullopt);
  }
}

TEST(ReadEncodedPointer, IndirectReadsTheWordItPointsAtInsideTheTable) {
  // pcrel sdata4 offset 4: the word right after the four offset bytes.
  Bytes b = {0x04, 0, 0, 0, 0xef, 0xbe, 0xad, 0xde, 0, 0, 0, 0};
  EXPECT_EQ(pointer(b, 0x9b, context()), 0xdeadbeefu);
  // The same word one byte short of the table's end.
  b.len = 11;
  EXPECT_EQ(pointer(b, 0x9b, context()), std::nullopt);
  // Pointing before the table.
  const Bytes back = {0xf0, 0xff, 0xff, 0xff};
  EXPECT_EQ(pointer(back, 0x9b, context()), std::nullopt);
}

// An LSDA built up byte by byte; offsets and lengths are ULEB128 call-site
// values unless a test picks another call-site encoding.
struct Lsda {
  std::vector<std::uint8_t> bytes;

  Lsda &u8(std::uint8_t b) {
    bytes.push_back(b);
    return *this;
  }
  Lsda &uleb(std::uint64_t v) {
    do {
      std::uint8_t b = v & 0x7f;
      v >>= 7;
      bytes.push_back(v ? (b | 0x80) : b);
    } while (v);
    return *this;
  }
  Lsda &sleb(std::int64_t v) {
    for (;;) {
      std::uint8_t b = v & 0x7f;
      v >>= 7;
      const bool done = (v == 0 && !(b & 0x40)) || (v == -1 && (b & 0x40));
      bytes.push_back(done ? b : (b | 0x80));
      if (done)
        return *this;
    }
  }
  Lsda &le(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i)
      bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
};

struct Site {
  std::uint64_t start, len, lpad, action;
};

// A table with an omitted landing-pad base and type table, uleb128 call
// sites, and the given action-table bytes.
Lsda table(std::initializer_list<Site> sites,
           std::initializer_list<std::int64_t> type_indices = {}) {
  Lsda sites_part;
  for (const Site &s : sites)
    sites_part.uleb(s.start).uleb(s.len).uleb(s.lpad).uleb(s.action);
  Lsda t;
  t.u8(eh::DW_EH_PE_omit).u8(eh::DW_EH_PE_omit).u8(eh::DW_EH_PE_uleb128);
  t.uleb(sites_part.bytes.size());
  t.bytes.insert(t.bytes.end(), sites_part.bytes.begin(),
                 sites_part.bytes.end());
  // Each action record: the type index, then 0 (no next record).
  for (std::int64_t index : type_indices)
    t.sleb(index).u8(0);
  return t;
}

std::optional<EHAction> action_at(const Lsda &t, std::uintptr_t ip,
                                  std::size_t len = SIZE_MAX) {
  if (len == SIZE_MAX)
    len = t.bytes.size();
  DwarfReader reader = DwarfReader::over(t.bytes.data(), len);
  auto r = eh::find_eh_action(velk::SomeRef(reader), context(ip));
  if (r.is_err())
    return std::nullopt;
  return r.value_ref();
}

EHAction act(EHActionKind kind, std::uintptr_t lpad = 0) {
  return EHAction{kind, lpad};
}

TEST(FindEhAction, NoTableMeansNoAction) {
  auto r = eh::find_eh_action(velk::None, context());
  ASSERT_TRUE(r.is_ok());
  EXPECT_EQ(r.value_ref(), act(EHActionKind::None));
}

TEST(FindEhAction, PicksTheRecordCoveringTheAddress) {
  // Records [0x10,0x18) cleanup at 0x80, [0x20,0x28) catch at 0x90,
  // [0x30,0x38) passed through (landing pad 0), [0x40,0x48) filter at 0xa0,
  // [0x50,0x58) cleanup through an action record whose index is 0.
  // Actions: entry 1 -> index 1, entry 3 -> index -1, entry 5 -> index 0.
  const Lsda t = table({{0x10, 8, 0x80, 0},
                        {0x20, 8, 0x90, 1},
                        {0x30, 8, 0, 1},
                        {0x40, 8, 0xa0, 3},
                        {0x50, 8, 0xb0, 5}},
                       {1, -1, 0});
  const struct {
    std::uintptr_t offset;
    EHAction expected;
  } cases[] = {
      {0x0f, act(EHActionKind::Terminate)},
      {0x10, act(EHActionKind::Cleanup, FUNC_START + 0x80)},
      {0x17, act(EHActionKind::Cleanup, FUNC_START + 0x80)},
      {0x18, act(EHActionKind::Terminate)}, // the gap before the next record
      {0x20, act(EHActionKind::Catch, FUNC_START + 0x90)},
      {0x33, act(EHActionKind::None)},
      {0x47, act(EHActionKind::Filter, FUNC_START + 0xa0)},
      {0x50, act(EHActionKind::Cleanup, FUNC_START + 0xb0)},
      {0x58, act(EHActionKind::Terminate)}, // past the last record
      {0x1000, act(EHActionKind::Terminate)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(action_at(t, FUNC_START + c.offset), c.expected);
  }
  EXPECT_EQ(action_at(t, FUNC_START - 1), act(EHActionKind::Terminate));
}

TEST(FindEhAction, TypeIndexSignDecidesCatchOrFilter) {
  for (std::int64_t index : {1ll, 2ll, 63ll, 64ll, 100000ll}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(action_at(table({{0, 4, 8, 1}}, {index}), FUNC_START),
              act(EHActionKind::Catch, FUNC_START + 8));
    EXPECT_EQ(action_at(table({{0, 4, 8, 1}}, {-index}), FUNC_START),
              act(EHActionKind::Filter, FUNC_START + 8));
  }
}

TEST(FindEhAction, LandingPadsAreRelativeToAnExplicitBase) {
  constexpr std::uint64_t BASE = 0x7000000;
  Lsda t;
  t.u8(eh::DW_EH_PE_absptr).le(BASE, 8); // landing-pad base, absolute
  t.u8(0x9b).uleb(0x1234);               // a type table, offset skipped
  t.u8(eh::DW_EH_PE_udata4).uleb(13);    // call sites in udata4
  t.le(0x10, 4).le(0x10, 4).le(0x44, 4).uleb(1);
  t.sleb(1).u8(0);
  EXPECT_EQ(action_at(t, FUNC_START + 0x18),
            act(EHActionKind::Catch, BASE + 0x44));
}

TEST(FindEhAction, MalformedTablesAreReported) {
  const Lsda good = table({{0x10, 8, 0x80, 1}}, {1});
  ASSERT_EQ(action_at(good, FUNC_START + 0x10),
            act(EHActionKind::Catch, FUNC_START + 0x80));
  // Every cut of the table short of the action record the decision needs.
  for (std::size_t len = 0; len < good.bytes.size() - 1; ++len) {
    SCOPED_TRACE(len);
    EXPECT_EQ(action_at(good, FUNC_START + 0x10, len), std::nullopt);
  }

  Lsda bad_site_encoding = table({{0x10, 8, 0x80, 0}});
  bad_site_encoding.bytes[2] = 0x0f;
  EXPECT_EQ(action_at(bad_site_encoding, FUNC_START + 0x10), std::nullopt);

  Lsda bad_start_encoding = table({{0x10, 8, 0x80, 0}});
  bad_start_encoding.bytes[0] = 0x63;
  EXPECT_EQ(action_at(bad_start_encoding, FUNC_START + 0x10), std::nullopt);

  // An action entry past the end of the bytes.
  EXPECT_EQ(action_at(table({{0x10, 8, 0x80, 40}}, {1}), FUNC_START + 0x10),
            std::nullopt);

  // A call-site table longer than the address space allows.
  Lsda huge;
  huge.u8(eh::DW_EH_PE_omit).u8(eh::DW_EH_PE_omit).u8(eh::DW_EH_PE_uleb128);
  huge.uleb(~0ull).uleb(0).uleb(8).uleb(0).uleb(0);
  EXPECT_EQ(action_at(huge, FUNC_START), std::nullopt);
}

TEST(FindEhAction, StopsAtTheEndOfTheCallSiteTable) {
  // One record, then action bytes that would read as a second record
  // covering the address if the walk ran past the table.
  Lsda t = table({{0x10, 8, 0x80, 0}});
  t.uleb(0x20).uleb(8).uleb(0x90).uleb(0);
  EXPECT_EQ(action_at(t, FUNC_START + 0x20), act(EHActionKind::Terminate));
}

} // namespace

void velk::std::sys::personality::dwarf::eh::PrintTo(const EHAction &a,
                                                     ::std::ostream *os) {
  *os << kind_name(a.kind) << "(0x" << ::std::hex << a.landing_pad << ")";
}
