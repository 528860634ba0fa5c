// A small model of the path component grammar, written from its rules
// alone, for the tests and the fuzz target to check paths against.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "std/src/path.h"

namespace velk_test::path_model {

using velk::u8;
using velk::std::ffi::OsStr;
using velk::std::path::Component;
using velk::std::path::Components;
using velk::std::path::Path;
using Kind = Component::Kind;

// An owned component, so a list of them can outlive the path it came from. Equality compares kind
// and name together; model() leaves the name empty for every kind but Normal.
struct Comp {
  Kind kind;
  std::string name;
  bool operator==(const Comp &) const = default;
};
using Comps = std::vector<Comp>;

// Every path of up to `max_len` bytes over 'a', '.', '/' and 0xFF.
inline constexpr char ALPHABET[] = {'a', '.', '/', '\xFF'};
// Builds the paths breadth first: each round extends the strings of the previous length by one
// character. For max_len 2 that gives 1 + 4 + 16 = 21 paths, starting with the empty one.
inline std::vector<std::string> all_paths(size_t max_len) {
  std::vector<std::string> out{""};
  size_t begin = 0;
  for (size_t len = 1; len <= max_len; ++len) {
    // Fixed before the loop because push_back grows `out`; [begin, end) holds just the strings of
    // length len - 1.
    size_t end = out.size();
    for (size_t i = begin; i < end; ++i)
      for (char c : ALPHABET)
        out.push_back(out[i] + c);
    begin = end;
  }
  return out;
}

// The grammar: a leading "/" is the root; pieces between separators; empty
// pieces and "." vanish, except a "." that is the whole of a relative
// path's first piece; ".." is the parent.
inline Comps model(const std::string &s) {
  Comps out;
  size_t i = 0;
  if (!s.empty() && s[0] == '/')
    out.push_back({Kind::RootDir, ""});
  else if (s == "." || s.rfind("./", 0) == 0)
    out.push_back({Kind::CurDir, ""});
  // The last piece sets i to s.size() + 1, which ends the loop. A trailing "/" gives one more
  // round at i == s.size(), where substr is still valid and the empty piece is dropped. "./a//b/."
  // yields CurDir from the check above, then a and b.
  while (i <= s.size()) {
    size_t j = s.find('/', i);
    if (j == std::string::npos)
      j = s.size();
    std::string piece = s.substr(i, j - i);
    if (piece == "..")
      out.push_back({Kind::ParentDir, ""});
    else if (!piece.empty() && piece != ".")
      out.push_back({Kind::Normal, piece});
    i = j + 1;
  }
  return out;
}

// Copies by length, so NUL and 0xFF bytes survive.
inline std::string str(OsStr s) {
  return std::string(reinterpret_cast<const char *>(s.as_bytes().as_ptr()),
                     s.len());
}
// The slice points into `s` itself; keep the string alive while the Path is in use.
inline Path path(const std::string &s) {
  return Path::from_bytes(
      velk::Slice<const u8>(reinterpret_cast<const u8 *>(s.data()), s.size()));
}
inline Comp comp(Component c) { return {c.kind(), str(c.name())}; }
inline Comps forward(Path p) {
  Comps out;
  Components it = p.components();
  while (auto c = it.next())
    out.push_back(comp(*c));
  return out;
}
// Inserts at the front, so the result is in path order and can be compared directly with
// forward().
inline Comps backward(Path p) {
  Comps out;
  Components it = p.components();
  while (auto c = it.next_back())
    out.insert(out.begin(), comp(*c));
  return out;
}
inline std::optional<std::string> opt(velk::Option<OsStr> o) {
  if (!o)
    return std::nullopt;
  return str(*o);
}

// "a/." still has the name "a", since the model drops the "."; "a/.." and "/" have none.
inline std::optional<std::string> model_file_name(const Comps &c) {
  if (c.empty() || c.back().kind != Kind::Normal)
    return std::nullopt;
  return c.back().name;
}

struct StemExt {
  std::optional<std::string> stem, ext;
};
// Splits at the last dot: "a.a.a" gives "a.a" and "a". A dot at index 0 does not split, so ".a" is
// all stem, while "a." has an extension that is present but empty.
inline StemExt model_stem_ext(const Comps &c) {
  auto name = model_file_name(c);
  if (!name)
    return {};
  size_t dot = name->rfind('.');
  if (*name == ".." || dot == std::string::npos || dot == 0)
    return {*name, std::nullopt};
  return {name->substr(0, dot), name->substr(dot + 1)};
}
inline std::optional<std::string> model_prefix(const Comps &c) {
  auto name = model_file_name(c);
  if (!name || *name == "..")
    return name;
  // Searching from index 1 keeps a leading dot in the prefix: ".a.a" gives ".a". Unlike the stem,
  // the first dot found decides, so "a.a.a" gives "a".
  size_t dot = name->find('.', 1);
  return dot == std::string::npos ? *name : name->substr(0, dot);
}

// Compares whole components, so "a" is no prefix of "aa". The size check must come first, as
// std::equal would otherwise read past the end of `c`.
inline bool is_prefix(const Comps &base, const Comps &c) {
  return base.size() <= c.size() &&
         std::equal(base.begin(), base.end(), c.begin());
}
inline bool is_suffix(const Comps &tail, const Comps &c) {
  return tail.size() <= c.size() &&
         std::equal(tail.rbegin(), tail.rend(), c.rbegin());
}
// The first differing component decides, by kind in enumerator order and then by name; if none
// differs, the shorter list is less.
inline int model_cmp(const Comps &a, const Comps &b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i].kind != b[i].kind)
      return a[i].kind < b[i].kind ? -1 : 1;
    if (a[i].name != b[i].name) {
      // Bytewise, as unsigned bytes.
      auto &x = a[i].name, &y = b[i].name;
      // Plain char may be signed, which would sort 0xFF before 'a'.
      return std::lexicographical_compare(
                 x.begin(), x.end(), y.begin(), y.end(),
                 [](char l, char r) { return u8(l) < u8(r); })
                 ? -1
                 : 1;
    }
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}
inline int sign(std::strong_ordering o) { return o < 0 ? -1 : o > 0 ? 1 : 0; }

// Every path of `left` against every one of `right`: starts_with,
// strip_prefix, ends_with, equality both ways, order both ways, and equal
// hashes for equal paths.
inline void expect_pairs_match_model(const std::vector<std::string> &left,
                                     const std::vector<std::string> &right) {
  // Modelled once up front, since each entry is compared with every left path.
  std::vector<Comps> right_comps;
  for (const std::string &t : right)
    right_comps.push_back(model(t));
  for (const std::string &s : left) {
    Comps c = model(s);
    Path p = path(s);
    for (size_t j = 0; j < right.size(); ++j) {
      const std::string &t = right[j];
      const Comps &d = right_comps[j];
      Path q = path(t);
      bool pre = is_prefix(d, c);
      ASSERT_EQ(p.starts_with(q), pre) << s << " / " << t;
      // Must succeed exactly when the model finds a prefix; the assertion returns on a mismatch,
      // so the value below is read only from a successful result.
      auto rest = p.strip_prefix(q);
      ASSERT_EQ(rest.is_ok(), pre) << s << " / " << t;
      if (pre) {
        ASSERT_EQ(forward(rest.value_ref()),
                  Comps(c.begin() + d.size(), c.end()))
            << s << " / " << t;
      }
      ASSERT_EQ(p.ends_with(q), is_suffix(d, c)) << s << " / " << t;
      // Equality is judged on components, not bytes: "a//a" and "a/a/" give 0 here and must
      // compare equal.
      int want = model_cmp(c, d);
      ASSERT_EQ(p == q, want == 0) << s << " / " << t;
      ASSERT_EQ(q == p, want == 0) << s << " / " << t;
      ASSERT_EQ(sign(p <=> q), want) << s << " / " << t;
      ASSERT_EQ(sign(q <=> p), -want) << s << " / " << t;
      // Checked in this direction only, because unequal paths may share a hash.
      if (want == 0) {
        ASSERT_EQ(p.hash(), q.hash()) << s << " / " << t;
      }
    }
  }
}

} // namespace velk_test::path_model
