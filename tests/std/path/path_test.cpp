// Path queries, edits and renderings on the cases that matter: tables of
// inputs with their expected results, the edits whose argument views the
// buffer being edited, the order after a shared prefix, the panics, and
// `absolute` against the real current directory.
#include "std/src/path.h"

#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/catch_panic.h"
#include "tests/support/fmt_render.h"

namespace {

namespace fmt = velk::core::fmt;
using velk::std::ffi::OsStr;
using velk::std::path::Path;
using velk::std::path::PathBuf;

// Copies by pointer and length, so bytes that are not UTF-8, such as 0xFF, come through unchanged,
// and the result stays valid after the buffer behind the view is edited.
std::string str(OsStr s) {
  return std::string(reinterpret_cast<const char *>(s.as_bytes().as_ptr()),
                     s.len());
}
std::string str(Path p) { return str(p.as_os_str()); }
// Keeps an absent result apart from an empty one, a difference the tables below rely on: the
// extension of "foo." is "", while ".bashrc" has none.
std::optional<std::string> opt(velk::Option<OsStr> o) {
  if (!o)
    return std::nullopt;
  return str(*o);
}
std::optional<std::string> opt(velk::Option<Path> o) {
  if (!o)
    return std::nullopt;
  return str(*o);
}
const auto NONE = std::nullopt;

// A "." survives only at the very start, so "./a" keeps CurDir while "a/./b/." yields just a and
// b. Repeated and trailing separators add no component, and "//" is a single RootDir.
TEST(Path, ComponentsDebugForms) {
  struct Case {
    std::string_view path, components;
  } cases[] = {
      {"/a//b/./c/",
       R"(Components([RootDir, Normal("a"), Normal("b"), Normal("c")]))"},
      {"./a", R"(Components([CurDir, Normal("a")]))"},
      {"a/./b/.", R"(Components([Normal("a"), Normal("b")]))"},
      {"../a", R"(Components([ParentDir, Normal("a")]))"},
      {"", "Components([])"},
      {"//", "Components([RootDir])"},
      {"f\xFFo", R"(Components([Normal("f\xFFo")]))"},
  };
  for (const Case &c : cases) {
    Path p(c.path);
    EXPECT_EQ(velk_test::render<fmt::Debug>(p.components()), c.components)
        << c.path;
  }
  // Iter yields plain strings, with the root as "/". The ".." is listed as it stands and does not
  // cancel "a".
  EXPECT_EQ(velk_test::render<fmt::Debug>(Path("/a/..").iter()),
            R"(Iter(["/", "a", ".."]))");
}

TEST(Path, ParentAndFileName) {
  // A parent of "" is a real answer, different from NONE: "foo" has the empty path as its parent,
  // while "/" and "" have no parent at all. A final "." is not a component, so "foo/." still has
  // the file name "foo", but a final ".." leaves no file name.
  struct Case {
    const char *path;
    std::optional<std::string> parent, file_name;
  } cases[] = {
      {"/", NONE, NONE},    {"", NONE, NONE},        {"foo", "", "foo"},
      {"/foo", "/", "foo"}, {"foo/..", "foo", NONE}, {"foo/.", "", "foo"},
      {"/a/b/", "/a", "b"}, {"./a", ".", "a"},       {".", "", NONE},
      {"a//b//", "a", "b"},
  };
  for (const Case &c : cases) {
    Path p = Path(std::string_view(c.path));
    EXPECT_EQ(opt(p.parent()), c.parent) << c.path;
    EXPECT_EQ(opt(p.file_name()), c.file_name) << c.path;
  }
}

TEST(Path, StemExtensionAndPrefix) {
  // The stem and extension split at the last dot, the prefix at the first dot after the name's
  // opening byte. So "foo.tar.gz" gives stem "foo.tar", extension "gz" and prefix "foo", while the
  // leading dot of ".config.toml" splits nothing and its prefix is ".config".
  struct Case {
    const char *path;
    std::optional<std::string> stem, ext, prefix;
  } cases[] = {
      {"foo.tar.gz", "foo.tar", "gz", "foo"},
      {".bashrc", ".bashrc", NONE, ".bashrc"},
      {"foo.", "foo", "", "foo"},
      {"..", NONE, NONE, NONE},
      {"a/..", NONE, NONE, NONE},
      {".config.toml", ".config", "toml", ".config"},
      {"dir/x", "x", NONE, "x"},
      {"/", NONE, NONE, NONE},
  };
  for (const Case &c : cases) {
    Path p = Path(std::string_view(c.path));
    EXPECT_EQ(opt(p.file_stem()), c.stem) << c.path;
    EXPECT_EQ(opt(p.extension()), c.ext) << c.path;
    EXPECT_EQ(opt(p.file_prefix()), c.prefix) << c.path;
  }
}

TEST(Path, PrefixesEqualityAndOrder) {
  // Prefixes and suffixes match whole components: "/e" is a prefix of the bytes of "/etc/passwd"
  // but not of its components.
  EXPECT_TRUE(Path("/etc/passwd").starts_with("/etc"));
  EXPECT_FALSE(Path("/etc/passwd").starts_with("/e"));
  EXPECT_TRUE(Path("/etc/passwd").ends_with("passwd"));
  EXPECT_FALSE(Path("/etc/passwd").ends_with("wd"));
  // The trailing separator of the prefix does not matter, and the remainder comes back without a
  // leading separator, so it is a relative path.
  EXPECT_EQ(str(Path("/etc/passwd").strip_prefix("/etc/").value_ref()),
            "passwd");
  auto err = Path("/etc").strip_prefix("/usr");
  ASSERT_TRUE(err.is_err());
  EXPECT_EQ(velk_test::render<fmt::Display>(err.error_ref()),
            "prefix not found");
  EXPECT_EQ(velk_test::render<fmt::Debug>(err.error_ref()),
            "StripPrefixError(())");
  EXPECT_EQ(Path("a/b"), Path("a//b/"));
  EXPECT_EQ(Path("a/b"), Path("a/./b"));
  // A leading "." is a component of its own, unlike the inner one in the line before.
  EXPECT_NE(Path("a/b"), Path("./a/b"));
  // After the shared "/a/" both sides go on in their bodies: the rest is
  // not read as a root.
  EXPECT_TRUE(Path("/a/x") < Path("/a/y"));
  EXPECT_TRUE(Path("/a/y") > Path("/a/x"));
  EXPECT_EQ(Path("a/b") <=> Path("a/./b"), std::strong_ordering::equal);
  // Paths that compare equal must hash equal even when their bytes differ, or hashed lookups would
  // miss them.
  EXPECT_EQ(Path("a/b").hash(), Path("a/./b").hash());
  EXPECT_TRUE(Path("/") < Path(".")); // RootDir before CurDir
  // When one side runs out of components first, it is the smaller.
  EXPECT_TRUE(Path("a") < Path("a/b"));
  EXPECT_TRUE(Path("ab") > Path("a/b"));
}

// Each ".." removes the component before it, and the call fails once nothing is left to remove. In
// "a/../.." the first ".." cancels "a" and the second has nothing to cancel; "/.." fails too, as
// the root cannot be removed.
TEST(Path, NormalizeLexically) {
  struct Case {
    const char *path;
    std::optional<std::string> result;
  } cases[] = {
      {"a/../..", NONE},     {"/a/../b", "/b"}, {"../a", NONE},
      {"a/b/../c", "a/c"},   {"a/b", "a/b"},    {"a/../b", "b"},
      {"./a/./b/..", "./a"}, {"/..", NONE},     {"", ""},
      {"/a/b/", "/a/b"},
  };
  for (const Case &c : cases) {
    auto r = Path(std::string_view(c.path)).normalize_lexically();
    // An empty expectation stands for an error, which has no value to compare, so the loop moves
    // on.
    if (!c.result) {
      EXPECT_TRUE(r.is_err()) << c.path;
      continue;
    }
    ASSERT_TRUE(r.is_ok()) << c.path;
    EXPECT_EQ(str(r.value_ref().as_path()), *c.result) << c.path;
  }
  EXPECT_EQ(velk_test::render<fmt::Display>(
                Path("..").normalize_lexically().error_ref()),
            "parent reference `..` points outside of base directory");
}

// The pushes build on one buffer, so their order matters: pushing "" only adds a separator, "b"
// then reuses it instead of doubling it, and the absolute "/c" replaces everything.
TEST(PathBuf, Edits) {
  PathBuf p = PathBuf::from("a");
  p.push("");
  EXPECT_EQ(str(p.as_path()), "a/");
  p.push("b");
  EXPECT_EQ(str(p.as_path()), "a/b");
  p.push("/c");
  EXPECT_EQ(str(p.as_path()), "/c");
  EXPECT_TRUE(p.pop());
  EXPECT_EQ(str(p.as_path()), "/");
  // The root cannot be popped: the call reports false and leaves the path alone.
  EXPECT_FALSE(p.pop());
  EXPECT_EQ(str(p.as_path()), "/");

  // An empty extension removes the last one together with its dot. A path without a file name,
  // such as "/" or "a/..", is left as it is and the call returns false. Trailing separators go
  // when the extension is set, so "foo.dat/" becomes "foo.txt".
  struct Case {
    const char *path, *ext, *result;
    bool changed;
  } exts[] = {
      {"foo.dat/", "txt", "foo.txt", true}, {"/", "txt", "/", false},
      {"foo.tar.gz", "", "foo.tar", true},  {".bashrc", "x", ".bashrc.x", true},
      {"a/..", "x", "a/..", false},         {"foo", "\xFF", "foo.\xFF", true},
  };
  for (const Case &c : exts) {
    PathBuf b = PathBuf::from(std::string_view(c.path));
    EXPECT_EQ(b.set_extension(std::string_view(c.ext)), c.changed) << c.path;
    EXPECT_EQ(str(b.as_path()), c.result) << c.path;
  }
  PathBuf t = PathBuf::from("foo.tar");
  EXPECT_TRUE(t.add_extension("gz"));
  EXPECT_EQ(str(t.as_path()), "foo.tar.gz");
  PathBuf f = PathBuf::from("/a/b.txt");
  f.set_file_name("c");
  EXPECT_EQ(str(f.as_path()), "/a/c");
  EXPECT_EQ(str(Path("/a/b.txt").with_extension("md").as_path()), "/a/b.md");
  EXPECT_EQ(str(Path("/a").join("b").as_path()), "/a/b");

  // Adding puts in a separator only where none is present, and removing strips the whole run:
  // "a//" stays "a//" or becomes "a". A path that is only root, or empty, does not change either
  // way.
  struct Sep {
    const char *path, *pushed, *popped;
  } seps[] = {
      {"a", "a/", "a"},   {"a//", "a//", "a"}, {"/", "/", "/"},
      {"//", "//", "//"}, {"", "", ""},        {"./", "./", "."},
  };
  for (const Sep &c : seps) {
    PathBuf a = PathBuf::from(std::string_view(c.path));
    a.set_trailing_sep(true);
    EXPECT_EQ(str(a.as_path()), c.pushed) << c.path;
    PathBuf b = PathBuf::from(std::string_view(c.path));
    b.set_trailing_sep(false);
    EXPECT_EQ(str(b.as_path()), c.popped) << c.path;
  }
}

// Each argument views the buffer itself; the buffer is at its capacity, so
// the edit has to grow it and the view would be left behind.
TEST(PathBuf, EditsWithAnArgumentViewingTheBuffer) {
  PathBuf p = PathBuf::from("dir/name");
  p.push(Path(*p.as_path().file_name()));
  EXPECT_EQ(str(p.as_path()), "dir/name/name");

  PathBuf q = PathBuf::from("/abs/olute");
  // An absolute argument replaces the contents, here with the very bytes being replaced, so they
  // must not be lost before they are copied.
  q.push(q.as_path());
  EXPECT_EQ(str(q.as_path()), "/abs/olute");

  PathBuf e = PathBuf::from("x.longext");
  // The argument is the tail that the edit cuts off, so its bytes have to outlive the cut to be
  // appended again.
  EXPECT_TRUE(e.set_extension(*e.as_path().extension()));
  EXPECT_EQ(str(e.as_path()), "x.longext");

  PathBuf s = PathBuf::from("a.b");
  EXPECT_TRUE(s.set_extension(*s.as_path().file_stem()));
  EXPECT_EQ(str(s.as_path()), "a.a");

  PathBuf n = PathBuf::from("d/file");
  // The view "d" lies in the part that is kept, while "file" after it is replaced.
  n.set_file_name(n.as_path().parent()->as_os_str());
  EXPECT_EQ(str(n.as_path()), "d/d");

  PathBuf a = PathBuf::from("t.gz");
  EXPECT_TRUE(a.add_extension(*a.as_path().file_name()));
  EXPECT_EQ(str(a.as_path()), "t.gz.t.gz");
}

TEST(PathBuf, ExtensionWithASeparatorPanics) {
  PathBuf p = PathBuf::from("foo");
  EXPECT_EQ(velk_test::panic_message([&] { (void)p.set_extension("a/b"); }),
            "extension cannot contain path separators: \"a/b\"");
  EXPECT_EQ(velk_test::panic_message([&] { (void)p.add_extension("/"); }),
            "extension cannot contain path separators: \"/\"");
  // Both refused edits must panic before touching the buffer, which the lambdas captured by
  // reference.
  EXPECT_EQ(str(p.as_path()), "foo");
}

TEST(Path, DisplayIsLossyAndDebugEscapes) {
  Path p("f\xFFo");
  // Display replaces the invalid byte with U+FFFD, encoded as EF BF BD, whereas Debug keeps its
  // value as an escape.
  EXPECT_EQ(velk_test::render<"{}">(p.display()), "f\xEF\xBF\xBDo");
  EXPECT_EQ(velk_test::render<"{:?}">(p), "\"f\\xFFo\"");
  EXPECT_EQ(velk_test::render<"[{:>4}]">(Path("ab")), "[  ab]");
  EXPECT_EQ(velk_test::render<"[{:>3}]">(Path("")), "[   ]");
  // Width applies to the last valid run only.
  EXPECT_EQ(velk_test::render<"[{:>4}]">(Path("\xFF"
                                              "a")),
            "[\xEF\xBF\xBD   a]");
}

std::string cwd() {
  char buf[4096];
  // A non-fatal check, because the fatal ASSERT macros can only be used in functions returning
  // void.
  EXPECT_NE(getcwd(buf, sizeof buf), nullptr);
  return buf;
}

// Exactly two leading slashes are kept, as POSIX gives them a meaning of their own, while three or
// more collapse to one. Each "." is dropped but ".." stays, since removing it could name another
// file when a symbolic link comes before it. A trailing separator survives.
TEST(Path, Absolute) {
  struct Case {
    const char *path;
    std::string result;
  } cases[] = {
      {"//x/y/", "//x/y/"},         {"///x", "/x"},
      {"/a/./b/../c", "/a/b/../c"}, {"./a/../b", cwd() + "/a/../b"},
      {"a/", cwd() + "/a/"},        {".", cwd()},
  };
  for (const Case &c : cases) {
    auto r = velk::std::path::absolute(std::string_view(c.path));
    ASSERT_TRUE(r.is_ok()) << c.path;
    EXPECT_EQ(str(r.value_ref().as_path()), c.result) << c.path;
  }
}

// The walk starts with the path itself and ends after "/", which has no parent.
TEST(Path, AncestorsWalkParents) {
  velk::std::path::Ancestors a = Path("/a/b").ancestors();
  std::vector<std::string> seen;
  while (auto p = a.next())
    seen.push_back(str(*p));
  EXPECT_EQ(seen, (std::vector<std::string>{"/a/b", "/a", "/"}));
}

} // namespace
