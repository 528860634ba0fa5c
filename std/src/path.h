// Paths: `Path`, a view of an OS string read through the component grammar
// over the separator "/", and `PathBuf`, its owned and editable form. All
// of it is lexical; only `absolute` asks the system for anything.
//
//   Path p("/usr/lib/libvelk.so");            // a literal, no copy
//   p.file_name();                            // Some("libvelk.so")
//   p.parent();                               // Some("/usr/lib")
//   p.extension();                            // Some("so")
//   for (Component c : p.components()) ...    // RootDir, "usr", "lib", ...
//   PathBuf q = p.with_extension("a");        // "/usr/lib/libvelk.a"
//   Path("a/b") == Path("a//b/.");            // true: compared by component
#pragma once

#include "alloc/src/boxed.h"
#include "core/src/cxx/compare.h"
#include "core/src/fmt/rt.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/slice/slice.h"
#include "core/src/str/str.h"
#include "std/src/ffi/os_str.h"
#include "std/src/io/error.h"

namespace velk::std::path {

using ffi::OsStr;
using ffi::OsString;

class Path;
class PathBuf;

// One piece of a path. The kinds are declared in their sort order.
class Component {
public:
  enum class Kind : u8 { Prefix, RootDir, CurDir, ParentDir, Normal };

  [[nodiscard]] static constexpr Component root_dir() {
    return Component(Kind::RootDir, OsStr());
  }
  [[nodiscard]] static constexpr Component cur_dir() {
    return Component(Kind::CurDir, OsStr());
  }
  [[nodiscard]] static constexpr Component parent_dir() {
    return Component(Kind::ParentDir, OsStr());
  }
  [[nodiscard]] static constexpr Component normal(OsStr name) {
    return Component(Kind::Normal, name);
  }

  [[nodiscard]] constexpr Kind kind() const { return k; }
  [[nodiscard]] constexpr bool is_normal() const { return k == Kind::Normal; }
  // The name of a Normal component, empty for the others.
  [[nodiscard]] constexpr OsStr name() const { return n; }
  // "/", ".", ".." or the name.
  [[nodiscard]] VELK_EXPORT OsStr as_os_str() const;

  friend bool operator==(Component a, Component b) {
    return a.k == b.k && a.n == b.n;
  }

private:
  constexpr Component(Kind kind, OsStr name) : k(kind), n(name) {}
  Kind k;
  OsStr n;
};

// By kind, then Normal names bytewise.
VELK_EXPORT cxx::strong_ordering operator<=>(Component a, Component b);

class Components;
// Components pairwise; identical bytes in the same state are equal at once.
VELK_EXPORT bool operator==(const Components &a, const Components &b);
VELK_EXPORT cxx::strong_ordering compare_components(Components left,
                                                    Components right);

// The iterator over a path's components, from either end. Range-for walks
// it from the front.
class Components {
public:
  enum class State : u8 { Prefix, StartDir, Body, Done };

  explicit Components(OsStr path)
      : rest(path.as_bytes()),
        has_physical_root(!path.is_empty() && path.as_bytes()[0] == '/'),
        front(State::Prefix), back(State::Body) {}

  // The next component from the front. A plain name inside the body is
  // taken here; the states, roots, "." and ".." go to next_slow.
  [[nodiscard]] Option<Component> next() {
    if (front == State::Body && back == State::Body) {
      const u8 *p = rest.as_ptr();
      usize n = rest.len();
      usize i = 0;
      while (i < n && p[i] != '/')
        ++i;
      bool dots = i <= 2 && (i == 0 || p[0] == '.') && (i < 2 || p[1] == '.');
      if (!dots) {
        usize used = i < n ? i + 1 : i;
        rest = core::slice::Slice<const u8>(p + used, n - used);
        return Some(Component::normal(
            OsStr::from_bytes(core::slice::Slice<const u8>(p, i))));
      }
    }
    return next_slow();
  }
  [[nodiscard]] VELK_EXPORT Option<Component> next_slow();
  // The next component from the back. A plain name after a separator
  // inside the body is taken here (the body begins at byte 1 at the latest,
  // after a root or a leading "."); everything else goes to next_back_slow.
  [[nodiscard]] Option<Component> next_back() {
    if (back == State::Body && front != State::Done) {
      const u8 *p = rest.as_ptr();
      usize n = rest.len();
      usize i = n;
      while (i > 1 && p[i - 1] != '/')
        --i;
      usize k = n - i;
      bool dots =
          k <= 2 && (k == 0 || p[i] == '.') && (k < 2 || p[i + 1] == '.');
      if (i > 1 && !dots) {
        rest = core::slice::Slice<const u8>(p, i - 1);
        return Some(Component::normal(
            OsStr::from_bytes(core::slice::Slice<const u8>(p + i, k))));
      }
    }
    return next_back_slow();
  }
  [[nodiscard]] VELK_EXPORT Option<Component> next_back_slow();
  // The part of the path not yet yielded, without the skippable pieces at
  // an end that is in its body.
  [[nodiscard]] VELK_EXPORT Path as_path() const;

  friend bool operator==(const Components &a, const Components &b);

  class Cursor {
  public:
    Component operator*() const { return *current; }
    Cursor &operator++() {
      current = owner->next();
      return *this;
    }
    bool operator!=(decltype(nullptr)) const { return current.is_some(); }

  private:
    friend class Components;
    explicit Cursor(Components *c) : owner(c), current(c->next()) {}
    Components *owner;
    Option<Component> current;
  };
  Cursor begin() { return Cursor(this); }
  decltype(nullptr) end() { return nullptr; }

private:
  friend cxx::strong_ordering compare_components(Components left,
                                                 Components right);

  [[nodiscard]] bool finished() const {
    return front == State::Done || back == State::Done || front > back;
  }
  [[nodiscard]] bool include_cur_dir() const;
  [[nodiscard]] usize len_before_body() const;
  struct Piece {
    usize size;
    Option<Component> component;
  };
  [[nodiscard]] Piece parse_next_component() const;
  [[nodiscard]] Piece parse_next_component_back() const;
  void trim_left();
  void trim_right();

  core::slice::Slice<const u8> rest;
  bool has_physical_root;
  State front;
  State back;
};

// compare_components: the order of two component sequences, kind by kind,
// Normal names bytewise, the one that runs out first smaller. A common byte
// prefix up to its last separator is skipped first when both are in the
// same state; both then go on in their body.

// The components as OS strings: "/" for the root, "." and "..".
class Iter {
public:
  explicit Iter(Components c) : inner(c) {}
  [[nodiscard]] Option<OsStr> next() {
    Option<Component> c = inner.next();
    if (!c)
      return None;
    return Some(c->as_os_str());
  }
  [[nodiscard]] Option<OsStr> next_back() {
    Option<Component> c = inner.next_back();
    if (!c)
      return None;
    return Some(c->as_os_str());
  }
  [[nodiscard]] VELK_EXPORT Path as_path() const;
  [[nodiscard]] const Components &components() const { return inner; }

private:
  Components inner;
};

// "prefix not found".
struct StripPrefixError {
  friend constexpr bool operator==(StripPrefixError, StripPrefixError) {
    return true;
  }
};
// "parent reference `..` points outside of base directory".
struct NormalizeError {
  friend constexpr bool operator==(NormalizeError, NormalizeError) {
    return true;
  }
};

class Ancestors;

class Path {
public:
  constexpr Path() = default;
  // A string literal, without its terminating NUL.
  template <usize N> Path(const char (&literal)[N]) : inner(literal) {}
  // Anything with data() and size() (std::string_view), viewed in place.
  template <ffi::detail::CharRange S> Path(const S &s) : inner(s) {}
  Path(Str s) : inner(s) {}
  constexpr Path(OsStr s) : inner(s) {}

  [[nodiscard]] static constexpr Path
  from_bytes(core::slice::Slice<const u8> b) {
    return Path(OsStr::from_bytes(b));
  }

  [[nodiscard]] constexpr OsStr as_os_str() const { return inner; }
  [[nodiscard]] constexpr core::slice::Slice<const u8> as_bytes() const {
    return inner.as_bytes();
  }
  [[nodiscard]] constexpr usize len() const { return inner.len(); }
  [[nodiscard]] constexpr bool is_empty() const { return inner.is_empty(); }
  [[nodiscard]] core::result::Result<Str, core::str::Utf8Error> to_str() const {
    return inner.to_str();
  }
  [[nodiscard]] velk::alloc::borrow::CowStr to_string_lossy() const {
    return inner.to_string_lossy();
  }
  // Renders lossily through Display (the view itself also does).
  [[nodiscard]] constexpr OsStr display() const { return inner; }

  [[nodiscard]] Components components() const { return Components(inner); }
  [[nodiscard]] Iter iter() const { return Iter(components()); }
  [[nodiscard]] Ancestors ancestors() const;

  [[nodiscard]] bool has_root() const {
    return !inner.is_empty() && inner.as_bytes()[0] == '/';
  }
  [[nodiscard]] bool is_absolute() const { return has_root(); }
  [[nodiscard]] bool is_relative() const { return !has_root(); }

  [[nodiscard]] VELK_EXPORT Option<Path> parent() const;
  [[nodiscard]] VELK_EXPORT Option<OsStr> file_name() const;
  [[nodiscard]] VELK_EXPORT Option<OsStr> file_stem() const;
  [[nodiscard]] VELK_EXPORT Option<OsStr> extension() const;
  [[nodiscard]] VELK_EXPORT Option<OsStr> file_prefix() const;
  [[nodiscard]] VELK_EXPORT bool starts_with(Path base) const;
  [[nodiscard]] VELK_EXPORT bool ends_with(Path child) const;
  [[nodiscard]] VELK_EXPORT core::result::Result<Path, StripPrefixError>
  strip_prefix(Path base) const;

  [[nodiscard]] VELK_EXPORT PathBuf to_path_buf() const;
  [[nodiscard]] VELK_EXPORT PathBuf join(Path path) const;
  [[nodiscard]] VELK_EXPORT PathBuf with_file_name(OsStr name) const;
  [[nodiscard]] VELK_EXPORT PathBuf with_extension(OsStr ext) const;
  [[nodiscard]] VELK_EXPORT PathBuf with_added_extension(OsStr ext) const;
  // ".." and "." resolved by the text alone; fails when ".." would climb
  // above the start.
  [[nodiscard]] VELK_EXPORT core::result::Result<PathBuf, NormalizeError>
  normalize_lexically() const;

  // A value equal paths (by component) share.
  [[nodiscard]] VELK_EXPORT u64 hash() const;

  // Identical bytes are the same components; otherwise they are compared.
  friend bool operator==(Path a, Path b) {
    if (a.as_os_str() == b.as_os_str())
      return true;
    return a.components() == b.components();
  }
  friend cxx::strong_ordering operator<=>(Path a, Path b) {
    return compare_components(a.components(), b.components());
  }

private:
  OsStr inner;
};

// The path, then each parent in turn, up to the first component.
class Ancestors {
public:
  explicit Ancestors(Path p) : next_path(Some(p)) {}
  [[nodiscard]] Option<Path> next() {
    Option<Path> out = next_path;
    if (out)
      next_path = out->parent();
    return out;
  }

private:
  Option<Path> next_path;
};

inline Ancestors Path::ancestors() const { return Ancestors(*this); }

// A Path in a block of its own, as `into_boxed_path` gives it.
class BoxedPath {
public:
  explicit BoxedPath(ffi::BoxedOsStr &&b)
      : inner(static_cast<ffi::BoxedOsStr &&>(b)) {}
  [[nodiscard]] Path as_path() const { return Path(inner.as_os_str()); }
  [[nodiscard]] VELK_EXPORT PathBuf into_path_buf() &&;

private:
  ffi::BoxedOsStr inner;
};

class PathBuf {
public:
  static constexpr bool TRIVIALLY_RELOCATABLE = true;

  PathBuf() = default;
  PathBuf(PathBuf &&) noexcept = default;
  PathBuf &operator=(PathBuf &&) noexcept = default;
  PathBuf(const PathBuf &) = delete;
  PathBuf &operator=(const PathBuf &) = delete;
  explicit PathBuf(OsString &&s) : inner(static_cast<OsString &&>(s)) {}

  [[nodiscard]] static PathBuf with_capacity(usize capacity) {
    return PathBuf(OsString::with_capacity(capacity));
  }
  [[nodiscard]] static PathBuf from(Path p) {
    return PathBuf(OsString::from(p.as_os_str()));
  }
  [[nodiscard]] PathBuf clone() const { return from(as_path()); }

  [[nodiscard]] Path as_path() const { return Path(inner.as_os_str()); }
  operator Path() const { return as_path(); }
  [[nodiscard]] OsStr as_os_str() const { return inner.as_os_str(); }
  [[nodiscard]] const OsString &as_os_string() const { return inner; }
  [[nodiscard]] usize capacity() const { return inner.capacity(); }
  void clear() { inner.clear(); }
  void reserve(usize additional) { inner.reserve(additional); }

  // The edits; each argument may view this buffer's own bytes (as
  // p.push(p.file_name()) does).
  //
  // An absolute `path` replaces the buffer; otherwise it is appended after
  // a "/" unless the buffer is empty or ends with one.
  VELK_EXPORT void push(Path path);
  // Truncates to the parent; false (and no change) when there is none.
  VELK_EXPORT bool pop();
  VELK_EXPORT void set_file_name(OsStr name);
  // Replaces the extension (drops it for an empty `ext`); false when there
  // is no file stem. Panics when `ext` holds a "/".
  VELK_EXPORT bool set_extension(OsStr ext);
  // Appends "." and `ext` to the file name; false when there is none.
  // Panics when `ext` holds a "/".
  VELK_EXPORT bool add_extension(OsStr ext);
  VELK_EXPORT void push_trailing_sep();
  VELK_EXPORT void pop_trailing_sep();
  void set_trailing_sep(bool on) {
    if (on)
      push_trailing_sep();
    else
      pop_trailing_sep();
  }

  [[nodiscard]] OsString into_os_string() && {
    return static_cast<OsString &&>(inner);
  }
  [[nodiscard]] BoxedPath into_boxed_path() && {
    return BoxedPath(static_cast<OsString &&>(inner).into_boxed_os_str());
  }

  friend bool operator==(const PathBuf &a, const PathBuf &b) {
    return a.as_path() == b.as_path();
  }
  friend bool operator==(const PathBuf &a, Path b) { return a.as_path() == b; }
  friend cxx::strong_ordering operator<=>(const PathBuf &a, const PathBuf &b) {
    return a.as_path() <=> b.as_path();
  }

private:
  OsString inner;
};

// `path` made absolute against the current directory, by its text alone:
// "." and ".." stay as written, except that a leading "." is dropped. An
// error reading the current directory is returned.
[[nodiscard]] VELK_EXPORT io::Result<PathBuf> absolute(Path path);

} // namespace velk::std::path

namespace velk::core::fmt {

template <> struct Display<std::path::Path> {
  static Result fmt(const std::path::Path &p, Formatter &f) {
    return Display<std::ffi::OsStr>::fmt(p.as_os_str(), f);
  }
};
template <> struct Debug<std::path::Path> {
  static Result fmt(const std::path::Path &p, Formatter &f) {
    return Debug<std::ffi::OsStr>::fmt(p.as_os_str(), f);
  }
};
template <> struct Display<std::path::PathBuf> {
  static Result fmt(const std::path::PathBuf &p, Formatter &f) {
    return Display<std::ffi::OsStr>::fmt(p.as_os_str(), f);
  }
};
template <> struct Debug<std::path::PathBuf> {
  static Result fmt(const std::path::PathBuf &p, Formatter &f) {
    return Debug<std::ffi::OsStr>::fmt(p.as_os_str(), f);
  }
};
// "RootDir", "CurDir", "ParentDir" or "Normal(" name's Debug ")".
template <> struct Debug<std::path::Component> {
  VELK_EXPORT static Result fmt(const std::path::Component &c, Formatter &f);
};
// "Components([" the remaining components "])".
template <> struct Debug<std::path::Components> {
  VELK_EXPORT static Result fmt(const std::path::Components &c, Formatter &f);
};
// "Iter([" the remaining components as OS strings "])".
template <> struct Debug<std::path::Iter> {
  VELK_EXPORT static Result fmt(const std::path::Iter &c, Formatter &f);
};
template <> struct Display<std::path::StripPrefixError> {
  VELK_EXPORT static Result fmt(const std::path::StripPrefixError &e,
                                Formatter &f);
};
template <> struct Debug<std::path::StripPrefixError> {
  VELK_EXPORT static Result fmt(const std::path::StripPrefixError &e,
                                Formatter &f);
};
template <> struct Display<std::path::NormalizeError> {
  VELK_EXPORT static Result fmt(const std::path::NormalizeError &e,
                                Formatter &f);
};
template <> struct Debug<std::path::NormalizeError> {
  VELK_EXPORT static Result fmt(const std::path::NormalizeError &e,
                                Formatter &f);
};

} // namespace velk::core::fmt
