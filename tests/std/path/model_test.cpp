// Paths against a small model of the component grammar written here from
// its rules alone: every path of up to 6 bytes over 'a', '.', '/' and a byte
// that is not UTF-8, for the component iterators in both directions and
// every query read from them; pairs of paths for the prefix and suffix
// queries, equality, order and hashing.
#include "std/src/path.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/path_model.h"

namespace {

using velk::u8;
using velk::std::ffi::OsStr;
using velk::std::path::Component;
using velk::std::path::Components;
using velk::std::path::Path;
using velk::std::path::PathBuf;
using Kind = Component::Kind;
using namespace velk_test::path_model;

const std::vector<std::string> &paths6() {
  static const std::vector<std::string> all = all_paths(6);
  return all;
}

TEST(PathModel, ComponentsBothWaysAndInterleavedMatchTheModel) {
  for (const std::string &s : paths6()) {
    Comps want = model(s);
    Path p = path(s);
    ASSERT_EQ(forward(p), want) << s;
    ASSERT_EQ(backward(p), want) << s;
    // k from the front, the rest from the back: together the whole list,
    // and nothing more once they meet.
    for (size_t k = 0; k <= want.size(); ++k) {
      Components it = p.components();
      Comps front, back;
      for (size_t i = 0; i < k; ++i)
        front.push_back(comp(*it.next()));
      while (auto c = it.next_back())
        back.insert(back.begin(), comp(*c));
      ASSERT_FALSE(it.next().is_some()) << s;
      front.insert(front.end(), back.begin(), back.end());
      ASSERT_EQ(front, want) << s << " split " << k;
    }
  }
}

TEST(PathModel, AsPathHoldsWhatIsLeftFromEitherEnd) {
  for (const std::string &s : paths6()) {
    Comps want = model(s);
    for (size_t k = 0; k <= want.size(); ++k) {
      Components f = path(s).components();
      Components b = path(s).components();
      for (size_t i = 0; i < k; ++i) {
        (void)f.next();
        (void)b.next_back();
      }
      ASSERT_EQ(forward(f.as_path()), Comps(want.begin() + k, want.end()))
          << s << " after " << k << " from the front";
      ASSERT_EQ(forward(b.as_path()), Comps(want.begin(), want.end() - k))
          << s << " after " << k << " from the back";
    }
  }
}

TEST(PathModel, QueriesMatchTheModel) {
  for (const std::string &s : paths6()) {
    Comps c = model(s);
    Path p = path(s);
    ASSERT_EQ(opt(p.file_name()), model_file_name(c)) << s;
    StemExt se = model_stem_ext(c);
    ASSERT_EQ(opt(p.file_stem()), se.stem) << s;
    ASSERT_EQ(opt(p.extension()), se.ext) << s;
    ASSERT_EQ(opt(p.file_prefix()), model_prefix(c)) << s;
    auto parent = p.parent();
    bool has_parent = !c.empty() && c.back().kind != Kind::RootDir;
    ASSERT_EQ(parent.is_some(), has_parent) << s;
    if (has_parent) {
      ASSERT_EQ(forward(*parent), Comps(c.begin(), c.end() - 1)) << s;
      // A parent is a prefix of the bytes.
      ASSERT_EQ(parent->as_bytes().as_ptr(), p.as_bytes().as_ptr()) << s;
    }
    ASSERT_EQ(p.is_absolute(), !s.empty() && s[0] == '/') << s;
  }
}

// The pairs: every path up to 6 bytes against every one up to 4 (as base,
// child and other side), which covers every shape of the shorter side; the
// exhaustive label runs every pair up to 6 bytes.
TEST(PathModel, PrefixSuffixEqualityOrderAndHashMatchTheModel) {
  expect_pairs_match_model(paths6(), all_paths(4));
}

} // namespace
