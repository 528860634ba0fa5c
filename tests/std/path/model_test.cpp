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

namespace {

using velk::u8;
using velk::std::ffi::OsStr;
using velk::std::path::Component;
using velk::std::path::Components;
using velk::std::path::Path;
using velk::std::path::PathBuf;
using Kind = Component::Kind;

const char ALPHABET[] = {'a', '.', '/', '\xFF'};

struct Comp {
  Kind kind;
  std::string name;
  bool operator==(const Comp &) const = default;
};
using Comps = std::vector<Comp>;

std::vector<std::string> all_paths(size_t max_len) {
  std::vector<std::string> out{""};
  size_t begin = 0;
  for (size_t len = 1; len <= max_len; ++len) {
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
Comps model(const std::string &s) {
  Comps out;
  size_t i = 0;
  if (!s.empty() && s[0] == '/')
    out.push_back({Kind::RootDir, ""});
  else if (s == "." || s.rfind("./", 0) == 0)
    out.push_back({Kind::CurDir, ""});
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

std::string str(OsStr s) {
  return std::string(reinterpret_cast<const char *>(s.as_bytes().as_ptr()),
                     s.len());
}
Path path(const std::string &s) {
  return Path::from_bytes(
      velk::Slice<const u8>(reinterpret_cast<const u8 *>(s.data()), s.size()));
}
Comp comp(Component c) { return {c.kind(), str(c.name())}; }
Comps forward(Path p) {
  Comps out;
  Components it = p.components();
  while (auto c = it.next())
    out.push_back(comp(*c));
  return out;
}
Comps backward(Path p) {
  Comps out;
  Components it = p.components();
  while (auto c = it.next_back())
    out.insert(out.begin(), comp(*c));
  return out;
}
std::optional<std::string> opt(velk::Option<OsStr> o) {
  if (!o)
    return std::nullopt;
  return str(*o);
}

std::optional<std::string> model_file_name(const Comps &c) {
  if (c.empty() || c.back().kind != Kind::Normal)
    return std::nullopt;
  return c.back().name;
}

struct StemExt {
  std::optional<std::string> stem, ext;
};
StemExt model_stem_ext(const Comps &c) {
  auto name = model_file_name(c);
  if (!name)
    return {};
  size_t dot = name->rfind('.');
  if (*name == ".." || dot == std::string::npos || dot == 0)
    return {*name, std::nullopt};
  return {name->substr(0, dot), name->substr(dot + 1)};
}
std::optional<std::string> model_prefix(const Comps &c) {
  auto name = model_file_name(c);
  if (!name || *name == "..")
    return name;
  size_t dot = name->find('.', 1);
  return dot == std::string::npos ? *name : name->substr(0, dot);
}

bool is_prefix(const Comps &base, const Comps &c) {
  return base.size() <= c.size() &&
         std::equal(base.begin(), base.end(), c.begin());
}
bool is_suffix(const Comps &tail, const Comps &c) {
  return tail.size() <= c.size() &&
         std::equal(tail.rbegin(), tail.rend(), c.rbegin());
}
int model_cmp(const Comps &a, const Comps &b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i].kind != b[i].kind)
      return a[i].kind < b[i].kind ? -1 : 1;
    if (a[i].name != b[i].name) {
      // Bytewise, as unsigned bytes.
      auto &x = a[i].name, &y = b[i].name;
      return std::lexicographical_compare(
                 x.begin(), x.end(), y.begin(), y.end(),
                 [](char l, char r) { return u8(l) < u8(r); })
                 ? -1
                 : 1;
    }
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}
int sign(std::strong_ordering o) { return o < 0 ? -1 : o > 0 ? 1 : 0; }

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
// child and other side), which covers every shape of the shorter side.
TEST(PathModel, PrefixSuffixEqualityOrderAndHashMatchTheModel) {
  std::vector<std::string> small = all_paths(4);
  for (const std::string &s : paths6()) {
    Comps c = model(s);
    Path p = path(s);
    for (const std::string &t : small) {
      Comps d = model(t);
      Path q = path(t);
      bool pre = is_prefix(d, c);
      ASSERT_EQ(p.starts_with(q), pre) << s << " / " << t;
      auto rest = p.strip_prefix(q);
      ASSERT_EQ(rest.is_ok(), pre) << s << " / " << t;
      if (pre) {
        ASSERT_EQ(forward(rest.value_ref()),
                  Comps(c.begin() + d.size(), c.end()))
            << s << " / " << t;
      }
      ASSERT_EQ(p.ends_with(q), is_suffix(d, c)) << s << " / " << t;
      int want = model_cmp(c, d);
      ASSERT_EQ(p == q, want == 0) << s << " / " << t;
      ASSERT_EQ(q == p, want == 0) << s << " / " << t;
      ASSERT_EQ(sign(p <=> q), want) << s << " / " << t;
      ASSERT_EQ(sign(q <=> p), -want) << s << " / " << t;
      if (want == 0) {
        ASSERT_EQ(p.hash(), q.hash()) << s << " / " << t;
      }
    }
  }
}

} // namespace
