// The version-0 scheme, construct by construct, and its limits: depth,
// output size, back-references that loop or expand exponentially.
#include <chrono>
#include <pthread.h>
#include <string>

#include <gtest/gtest.h>

#include "core/src/demangle/demangle.h"
#include "tests/core/demangle/render.h"

namespace {

using demangle_test::render;

struct V0Case {
  const char *name;
  const char *plain;
  const char *alternate;
};

constexpr V0Case V0_CASES[] = {
    // Paths: crate roots, disambiguators, namespaces.
    {"_RNvC3foo3bar", "foo::bar", "foo::bar"},
    {"RNvC3foo3bar", "foo::bar", "foo::bar"},
    {"__RNvC3foo3bar", "foo::bar", "foo::bar"},
    {"_RC3foo", "foo", "foo"},
    {"_RNvCs1234_7mycrate3foo", "mycrate[3c1c0]::foo", "mycrate::foo"},
    {"_RNvCs_1a1b", "a[1]::b", "a::b"},
    {"_RNvC1a0", "a", "a"},
    {"_RNvC1_a3foo", "a::foo", "a::foo"},
    {"_RNvC03foo", "::foo", "::foo"},
    {"_RNvC1a10abcdefghij", "a::abcdefghij", "a::abcdefghij"},
    {"_RNCNvC3foo3bar0", "foo::bar::{closure#0}", "foo::bar::{closure#0}"},
    {"_RNCNvC3foo3bars_0", "foo::bar::{closure#1}", "foo::bar::{closure#1}"},
    {"_RNCNvC3foo3bar1x", "foo::bar::{closure:x#0}", "foo::bar::{closure:x#0}"},
    {"_RNSNvC3foo3bar0", "foo::bar::{shim#0}", "foo::bar::{shim#0}"},
    {"_RNXNvC3foo3bar0", "foo::bar::{X#0}", "foo::bar::{X#0}"},
    // Impl paths are parsed, not printed.
    {"_RNvMC1aNtC1a1S3new", "<a::S>::new", "<a::S>::new"},
    {"_RNvMs_C1aNtC1a1S3new", "<a::S>::new", "<a::S>::new"},
    {"_RNvXC1aNtC1a1SNtC1a5Trait3foo", "<a::S as a::Trait>::foo",
     "<a::S as a::Trait>::foo"},
    {"_RNvYNtC1a1SNtC1a5Trait3foo", "<a::S as a::Trait>::foo",
     "<a::S as a::Trait>::foo"},
    // Generic arguments: "::<" in value position, "<" in type position.
    {"_RINvC3foo3barlE", "foo::bar::<i32>", "foo::bar::<i32>"},
    {"_RINvC3foo3barINtC3foo3VechEE", "foo::bar::<foo::Vec<u8>>",
     "foo::bar::<foo::Vec<u8>>"},
    {"_RINvC1a1fL_E", "a::f::<'_>", "a::f::<'_>"},
    {"_RINvC1a1fE", "a::f::<>", "a::f::<>"},
    // Types.
    {"_RINvC1a1fabcdefhijlmnopstuvxyzE",
     "a::f::<i8, bool, char, f64, str, f32, u8, isize, usize, i32, u32, "
     "i128, u128, _, i16, u16, (), ..., i64, u64, !>",
     "a::f::<i8, bool, char, f64, str, f32, u8, isize, usize, i32, u32, "
     "i128, u128, _, i16, u16, (), ..., i64, u64, !>"},
    {"_RINvC1a1fAhj5_ShThETlmETEE",
     "a::f::<[u8; 5usize], [u8], (u8,), (i32, u32), ()>",
     "a::f::<[u8; 5], [u8], (u8,), (i32, u32), ()>"},
    {"_RINvC1a1fRhQhRL_hPhOhE", "a::f::<&u8, &mut u8, &u8, *const u8, *mut u8>",
     "a::f::<&u8, &mut u8, &u8, *const u8, *mut u8>"},
    {"_RINvC1a1fFEuFUKCEuFK9rust_callhEmE",
     "a::f::<fn(), unsafe extern \"C\" fn(), extern \"rust-call\" fn(u8) -> "
     "u32>",
     "a::f::<fn(), unsafe extern \"C\" fn(), extern \"rust-call\" fn(u8) -> "
     "u32>"},
    {"_RINvC1a1fFG_RL0_hEuE", "a::f::<for<'a> fn(&'a u8)>",
     "a::f::<for<'a> fn(&'a u8)>"},
    {"_RINvC1a1fFG0_RL0_hRL1_hEuE", "a::f::<for<'a, 'b> fn(&'b u8, &'a u8)>",
     "a::f::<for<'a, 'b> fn(&'b u8, &'a u8)>"},
    {"_RINvC1a1fDNtC1a5TraitEL_E", "a::f::<dyn a::Trait>",
     "a::f::<dyn a::Trait>"},
    {"_RINvC1a1fDNtC1a1XNtC1a1YEL_E", "a::f::<dyn a::X + a::Y>",
     "a::f::<dyn a::X + a::Y>"},
    {"_RINvC1a1fFG_DNtC1a5TraitEL0_EuE",
     "a::f::<for<'a> fn(dyn a::Trait + 'a)>",
     "a::f::<for<'a> fn(dyn a::Trait + 'a)>"},
    {"_RINvC1a1fDG_NtC1a5TraitEL_E", "a::f::<dyn for<'a> a::Trait>",
     "a::f::<dyn for<'a> a::Trait>"},
    {"_RINvC1a1fWmRm1_m9_E", "a::f::<u32 is 1u32..=9u32>",
     "a::f::<u32 is 1..=9>"},
    {"_RINvC1a1fWmNE", "a::f::<u32 is !null>", "a::f::<u32 is !null>"},
    {"_RINvC1a1fWmORm1_m2_Rm5_m6_EE",
     "a::f::<u32 is 1u32..=2u32 | 5u32..=6u32>",
     "a::f::<u32 is 1..=2 | 5..=6>"},
    // Constants.
    {"_RINvC1a1fKj5_Kan5_Kb1_Kb0_KpE", "a::f::<5usize, -5i8, true, false, _>",
     "a::f::<5, -5, true, false, _>"},
    {"_RINvC1a1fKj0_Kyffffffffffffffff_Ko10000000000000000_E",
     "a::f::<0usize, 18446744073709551615u64, 0x10000000000000000u128>",
     "a::f::<0, 18446744073709551615, 0x10000000000000000>"},
    {"_RINvC1a1fKc61_Kc27_Kca_Kc5c_Kce9_Kc0_E",
     "a::f::<'a', '\\'', '\\n', '\\\\', '\xC3\xA9', '\\0'>",
     "a::f::<'a', '\\'', '\\n', '\\\\', '\xC3\xA9', '\\0'>"},
    {"_RINvC1a1fKRe61220a_Ke616263_E", "a::f::<{\"a\\\"\\n\"}, *\"abc\">",
     "a::f::<{\"a\\\"\\n\"}, *\"abc\">"},
    {"_RINvC1a1fKAj1_j2_EKTb1_EKTETEE",
     "a::f::<{[1usize, 2usize]}, {(true,)}, {()}, ()>",
     "a::f::<{[1, 2]}, {(true,)}, {()}, ()>"},
    {"_RINvC1a1fKVNvC1a4NoneUKVNvC1a4SomeTj1_EE",
     "a::f::<{a::None}, {a::Some(1usize)}>", "a::f::<{a::None}, {a::Some(1)}>"},
    {"_RINvC1a1fKVNvC1a1PS1xj1_1yj2_EE",
     "a::f::<{a::P { x: 1usize, y: 2usize }}>",
     "a::f::<{a::P { x: 1, y: 2 }}>"},
    {"_RINvC1a1fKRj1_KQj1_KRAEE", "a::f::<{&1usize}, {&mut 1usize}, {&[]}>",
     "a::f::<{&1}, {&mut 1}, {&[]}>"},
    // Back-references to paths, types and constants.
    {"_RINvC3foo1fNtB2_1SE", "foo::f::<foo::S>", "foo::f::<foo::S>"},
    {"_RINvC1a1fRhB7_E", "a::f::<&u8, &u8>", "a::f::<&u8, &u8>"},
    {"_RINvC1a1fKj5_KB8_E", "a::f::<5usize, 5usize>", "a::f::<5, 5>"},
    // Punycode identifiers, and the fallback for ones that do not decode.
    {"_RNvC1au10mnchen_3ya", "a::m\xC3\xBCnchen", "a::m\xC3\xBCnchen"},
    {"_RNvC1au3a_z", "a::punycode{a-z}", "a::punycode{a-z}"},
    // The instantiating path and suffixes.
    {"_RNvC3foo3barC3baz", "foo::bar", "foo::bar"},
    {"_RNvC3foo3barC3baz.cold", "foo::bar.cold", "foo::bar.cold"},
    {"_RNvC3foo3bar.llvm.A1", "foo::bar", "foo::bar"},
    // Validation does not follow back-references: one into the middle of
    // an element is found when printing.
    {"_RNvB0_3foo", "{invalid syntax}", "{invalid syntax}"},
    {"_RINvC1a1fB3_E", "a::f::<{invalid syntax}>", "a::f::<{invalid syntax}>"},
    {"_RINvC1a1fRB3_uE", "a::f::<&{invalid syntax}>",
     "a::f::<&{invalid syntax}>"},
};

TEST(V0, RendersPlainAndShortForms) {
  for (const V0Case &c : V0_CASES) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(demangle_test::classify(c.name).has_style);
    EXPECT_EQ(render(c.name, false), c.plain);
    EXPECT_EQ(render(c.name, true), c.alternate);
  }
}

constexpr const char *V0_UNCHANGED[] = {
    "_R",
    "_Rx",
    "_R3foo",
    "_RC",
    "_RC3fo",
    "_RNvC3foo",
    "_RNvC3foo3barx",
    "_RNvC3foo3bar.a b",
    "_RNvC99999999999999999999999999foo",
    "_RC18446744073709551617a",
    "_RB_",
    "_RNvB2_3foo",
    "_RINvC1a1fKb2_E",
    "_RINvC1a1fKc110000_E",
    "_RINvC1a1fKcd800_E",
    "_RINvC1a1fKe6_E",
    "_RINvC1a1fKeff_E",
    "_RINvC1a1fKec3_E",
    "_RINvC1a1fKjg_E",
    "_RINvC1a1fKj5E",
    "_RINvC1a1fRL1_hE",
    "_RINvC1a1fFG_RL2_hEuE",
    "_RINvC1a1fDNtC1a5TraitEL1_E",
    "_RNvCsZZZZZZZZZZZZ_1a1b",
    "_RINvC1a1fFGZZZZZZZZZZZZ_EuE",
    "_RINvC1a1fWmXE",
    "_RNvC1au3abc_",
    "_RNvC1au1_",
};

TEST(V0, RefusedNamesPrintUnchanged) {
  for (const char *name : V0_UNCHANGED) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(demangle_test::classify(name).has_style);
    EXPECT_EQ(render(name, false), name);
    EXPECT_EQ(render(name, true), name);
  }
}

// A proper prefix of a valid name never renders as anything but itself or
// a text the printer produced for a shorter valid name (ending at a path's
// end): in particular, never with a marker, a crash or a read past its end.
TEST(V0, EveryPrefixPrintsUnchangedOrValid) {
  for (const V0Case &c : V0_CASES) {
    std::string full = c.name;
    for (size_t n = 0; n < full.size(); n++) {
      std::string prefix = full.substr(0, n);
      SCOPED_TRACE(prefix);
      velk::core::demangle::Demangle d = velk::core::demangle::demangle(
          velk::Str(prefix.data(), prefix.size()));
      std::string out = render(prefix, false);
      if (!d.has_style)
        EXPECT_EQ(out, prefix);
      else
        EXPECT_EQ(out.find("{recursion limit reached}"), std::string::npos);
    }
  }
}

std::string base62(size_t v) {
  // The encoding of a back-reference target: "_" for 0, else v - 1 in
  // base 62 and "_".
  if (v == 0)
    return "_";
  v -= 1;
  static const char DIGITS[] =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string s;
  do {
    s.insert(s.begin(), DIGITS[v % 62]);
    v /= 62;
  } while (v != 0);
  return s + "_";
}

// Types nested `depth` deep: "SSS...h".
std::string nested(size_t depth) {
  return "_RINvC1a1f" + std::string(depth, 'S') + "hE";
}

TEST(V0, NestingBeyondTheLimitPrintsTheMarker) {
  // The generic path is the first level, each "S" one more, and the "h"
  // inside the last.
  std::string ok = nested(498);
  EXPECT_EQ(render(ok, true), "a::f::<" + std::string(498, '[') + "u8" +
                                  std::string(498, ']') + ">");
  std::string deep = nested(499);
  ASSERT_TRUE(demangle_test::classify(deep).has_style);
  EXPECT_EQ(render(deep, true), "a::f::<" + std::string(499, '[') +
                                    "{recursion limit reached}" +
                                    std::string(499, ']') + ">");
  std::string far = nested(5000);
  EXPECT_EQ(render(far, false).find("{recursion limit reached}"),
            7 + size_t{499});
}

void *render_deep_names(void *ok) {
  // The two shapes whose levels cost the most stack: nested slices (one
  // frame a level) and nested generic paths (two frames a level).
  std::string generic = "_RINvC1a1f";
  for (int k = 0; k < 600; k++)
    generic += "INtC1a1S";
  bool found = render(nested(5000), false).find("{recursion limit reached}") !=
                   std::string::npos &&
               render(generic, false).find("{recursion limit reached}") !=
                   std::string::npos;
  *static_cast<bool *>(ok) = found;
  return nullptr;
}

// The depth limit keeps the walk within a small thread stack: 256 KiB is
// about three times what 500 levels need natively.
TEST(V0, DepthLimitFitsASmallThreadStack) {
  if (VELK_TEST_UNDER_SANITIZER)
    GTEST_SKIP() << "sanitizer frames are several times larger";
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
  bool ok = false;
  pthread_t t;
  ASSERT_EQ(pthread_create(&t, &attr, render_deep_names, &ok), 0);
  ASSERT_EQ(pthread_join(t, nullptr), 0);
  pthread_attr_destroy(&attr);
  EXPECT_TRUE(ok);
}

TEST(V0, BackReferenceLoopStopsAtTheDepthLimit) {
  // "B_" refers to the path that contains it.
  std::string out = render("_RNvB_3foo", false);
  EXPECT_NE(out.find("{recursion limit reached}"), std::string::npos);
}

// Each tuple holds the previous one twice: the text doubles per level.
std::string backref_bomb(size_t levels) {
  std::string s = "INvC1a1f";
  size_t prev = s.size();
  s += "TuuE";
  for (size_t k = 0; k < levels; k++) {
    size_t here = s.size();
    s += "T" + std::string("B") + base62(prev) + "B" + base62(prev) + "E";
    prev = here;
  }
  return "_R" + s + "E";
}

TEST(V0, BackReferenceBombStopsAtTheSizeLimit) {
  std::string name = backref_bomb(400);
  auto start = std::chrono::steady_clock::now();
  velk::core::demangle::Demangle d =
      velk::core::demangle::demangle(velk::Str(name.data(), name.size()));
  ASSERT_TRUE(d.has_style);
  std::string out = render(name, true);
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  const std::string marker = "{size limit reached}";
  ASSERT_GE(out.size(), marker.size());
  EXPECT_EQ(out.substr(out.size() - marker.size()), marker);
  EXPECT_LE(out.size(), velk::core::demangle::SIZE_LIMIT + marker.size());
  // Not a speed test: exponential work would not end at all. The bound
  // only tells a hang from a pass, under emulation and sanitizers too.
  EXPECT_LT(seconds, 30.0);
}

} // namespace
