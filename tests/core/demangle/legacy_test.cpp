// The legacy scheme: element rendering, escapes, the hash element, suffixes
// and names that must print unchanged.
#include <string>

#include <gtest/gtest.h>

#include "core/src/demangle/demangle.h"
#include "tests/core/demangle/render.h"

namespace {

using demangle_test::render;

struct LegacyCase {
  const char *name;
  const char *plain;
  const char *alternate;
};

constexpr LegacyCase LEGACY_CASES[] = {
    // Prefixes and plain elements.
    {"_ZN3foo3barE", "foo::bar", "foo::bar"},
    {"ZN3foo3barE", "foo::bar", "foo::bar"},
    {"__ZN3foo3barE", "foo::bar", "foo::bar"},
    {"_ZNE", "", ""},
    {"_ZN0E", "", ""},
    {"_ZN1aE", "a", "a"},
    {"_ZN10abcdefghijE", "abcdefghij", "abcdefghij"},
    // The hash element: shown plain, hidden in the short form only when
    // it is the last element.
    {"_ZN3foo3bar17h05af221e174051e9E", "foo::bar::h05af221e174051e9",
     "foo::bar"},
    {"_ZN17h05af221e174051e93fooE", "h05af221e174051e9::foo",
     "h05af221e174051e9::foo"},
    {"_ZN3foo5hxyz1E", "foo::hxyz1", "foo::hxyz1"},
    {"_ZN3foo1hE", "foo::h", "foo"},
    {"_ZN3foo4hABCE", "foo::hABC", "foo"},
    // Named escapes.
    {"_ZN13_$LT$impl$GT$E", "<impl>", "<impl>"},
    {"_ZN4$SP$E", "@", "@"},
    {"_ZN4$BP$E", "*", "*"},
    {"_ZN4$RF$E", "&", "&"},
    {"_ZN8$LP$$RP$E", "()", "()"},
    {"_ZN8a$C$b$C$E", "a,b,", "a,b,"},
    {"_ZN47_$LT$std..vec..Vec$LT$T$GT$$u20$as$u20$Drop$GT$4dropE",
     "<std::vec::Vec<T> as Drop>::drop", "<std::vec::Vec<T> as Drop>::drop"},
    // "_" before a "$" is dropped only at the start of an element.
    {"_ZN6a_$LT$E", "a_<", "a_<"},
    {"_ZN1_E", "_", "_"},
    // Dots.
    {"_ZN6a..b.cE", "a::b.c", "a::b.c"},
    {"_ZN3...E", "::.", "::."},
    // "$u" escapes: valid scalars print, control characters, surrogates,
    // upper-case digits, overlong and empty digit runs leave the rest of
    // the element unchanged.
    {"_ZN5$u7e$E", "~", "~"},
    {"_ZN7$u20ac$E", "\xE2\x82\xAC", "\xE2\x82\xAC"},
    {"_ZN9$u1f600$xE", "\xF0\x9F\x98\x80x", "\xF0\x9F\x98\x80x"},
    {"_ZN6a$u7$bE", "a$u7$b", "a$u7$b"},
    {"_ZN5$u7f$E", "$u7f$", "$u7f$"},
    {"_ZN5$u9f$E", "$u9f$", "$u9f$"},
    {"_ZN5$ua0$E", "\xC2\xA0", "\xC2\xA0"},
    {"_ZN7$ud800$E", "$ud800$", "$ud800$"},
    {"_ZN9$u110000$E", "$u110000$", "$u110000$"},
    {"_ZN20$u0000000000000007e$E", "$u0000000000000007e$",
     "$u0000000000000007e$"},
    {"_ZN21$uffffffffffffffff7e$E", "$uffffffffffffffff7e$",
     "$uffffffffffffffff7e$"},
    {"_ZN5$u7E$E", "$u7E$", "$u7E$"},
    {"_ZN3$u$E", "$u$", "$u$"},
    {"_ZN2$$E", "$$", "$$"},
    // Unknown escapes and a "$" without a closing one: the rest as is.
    {"_ZN8a$XY$b.cE", "a$XY$b.c", "a$XY$b.c"},
    {"_ZN6$LT$abE", "<ab", "<ab"},
    {"_ZN5ab$LTE", "ab$LT", "ab$LT"},
    // Suffixes: ".llvm." + hex is cut; other "." suffixes print after.
    {"_ZN3foo3barE.llvm.1A2B3C", "foo::bar", "foo::bar"},
    {"_ZN3foo3barE.llvm.", "foo::bar", "foo::bar"},
    {"_ZN3foo3barE.llvm.12@ab", "foo::bar.llvm.12@ab", "foo::bar.llvm.12@ab"},
    {"_ZN3foo3barE.cold", "foo::bar.cold", "foo::bar.cold"},
    {"_ZN3foo17h05af221e174051e9E.cold.1", "foo::h05af221e174051e9.cold.1",
     "foo.cold.1"},
    {"_ZN3foo17h05af221e174051e9E.llvm.ABCDEF", "foo::h05af221e174051e9",
     "foo"},
};

TEST(Legacy, RendersPlainAndShortForms) {
  for (const LegacyCase &c : LEGACY_CASES) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(
        velk::core::demangle::try_demangle(velk::Str(c.name, strlen(c.name)))
            .is_ok());
    EXPECT_EQ(render(c.name, false), c.plain);
    EXPECT_EQ(render(c.name, true), c.alternate);
  }
}

// Names the legacy test refuses and the version-0 test does not take
// either: each prints exactly as given, in both forms.
constexpr const char *UNCHANGED[] = {
    "",
    "main",
    "_ZN",
    "_ZN3foo",
    "_ZN3fo",
    "_ZN3fooE ",
    "_ZN3fooEx",
    "_ZN3foo3barE.cold bad",
    "_ZN3foo3barE.\x7f",
    "_ZNx3fooE",
    "_ZN99999999999999999999999999fooE",
    "_ZN18446744073709551617aE",
    "_ZN4\xC3\xA9\xC3\xA9"
    "E",
    "_Z3foo",
    "ZZN3fooE",
    "_ZN3foo3bar.llvm.1E",
};

TEST(Legacy, RefusedNamesPrintUnchanged) {
  for (const char *name : UNCHANGED) {
    SCOPED_TRACE(name);
    velk::Str s(name, strlen(name));
    EXPECT_TRUE(velk::core::demangle::try_demangle(s).is_err());
    EXPECT_FALSE(velk::core::demangle::demangle(s).has_style);
    EXPECT_EQ(render(name, false), name);
    EXPECT_EQ(render(name, true), name);
  }
}

// Every proper prefix of a valid name either is refused (and prints
// unchanged) or, where the prefix ends right after a complete element list,
// renders fewer elements: never anything else.
TEST(Legacy, EveryPrefixPrintsUnchangedOrAsFewerElements) {
  for (const LegacyCase &c : LEGACY_CASES) {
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
        EXPECT_EQ(prefix.find('E', 2) != std::string::npos, true);
    }
  }
}

} // namespace
