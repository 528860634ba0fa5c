// The component grammar: the two-ended state machine over a path's bytes,
// its equality and its order.
#include "core/src/fmt/builders.h"
#include "core/src/fmt/formatter.h"
#include "std/src/path.h"

namespace velk::std::path {

using State = Components::State;
using Bytes = core::slice::Slice<const u8>;

static constexpr u8 SEP = '/';

OsStr Component::as_os_str() const {
  switch (k) {
  case Kind::RootDir:
    return OsStr("/");
  case Kind::CurDir:
    return OsStr(".");
  case Kind::ParentDir:
    return OsStr("..");
  case Kind::Prefix:
  case Kind::Normal:
    break;
  }
  return n;
}

// Kinds are compared first, by their enum value; names decide between two components of the same
// kind.
cxx::strong_ordering operator<=>(Component a, Component b) {
  if (a.kind() != b.kind())
    return static_cast<u8>(a.kind()) <=> static_cast<u8>(b.kind());
  return a.name() <=> b.name();
}

// A piece between separators: empty and "." are skipped, ".." is ParentDir.
static Option<Component> classify(const u8 *p, usize n) {
  if (n == 0 || (n == 1 && p[0] == '.'))
    return None;
  if (n == 2 && p[0] == '.' && p[1] == '.')
    return Some(Component::parent_dir());
  return Some(Component::normal(OsStr::from_bytes(Bytes(p, n))));
}

// Decides whether `rest` opens with a "." that counts as a component. "./a" and "." do, ".a" does
// not. Behind a root it does not count either, so "/./a" is the root followed by "a".
bool Components::include_cur_dir() const {
  if (has_physical_root)
    return false;
  usize n = rest.len();
  const u8 *p = rest.as_ptr();
  return n >= 1 && p[0] == '.' && (n == 1 || p[1] == SEP);
}

// Counts the bytes at the start of `rest` that belong to the root or to a leading "."; the back
// end must not parse into them. Once the front has moved past StartDir it has taken them, and the
// count is 0.
usize Components::len_before_body() const {
  if (front > State::StartDir)
    return 0;
  return (has_physical_root ? 1 : 0) + (include_cur_dir() ? 1 : 0);
}

// The size covers the piece and the separator after it, so a caller drops both at once: "a/b"
// gives size 2 and "a". A piece without a component still has a size that must be dropped.
Components::Piece Components::parse_next_component() const {
  const u8 *p = rest.as_ptr();
  usize n = rest.len();
  usize i = 0;
  while (i < n && p[i] != SEP)
    ++i;
  usize extra = i < n ? 1 : 0;
  return Piece{i + extra, classify(p, i)};
}

// For "/a/b" the scan stops behind the last separator, giving size 2 and "b". For the remaining
// "/a" it stops at the end of the root, and `extra` is 0 so that the root's own separator is not
// consumed along with "a".
Components::Piece Components::parse_next_component_back() const {
  usize start = len_before_body();
  const u8 *p = rest.as_ptr();
  usize n = rest.len();
  usize i = n;
  while (i > start && p[i - 1] != SEP)
    --i;
  usize extra = i > start ? 1 : 0;
  return Piece{n - i + extra, classify(p + i, n - i)};
}

void Components::trim_left() {
  while (!rest.is_empty()) {
    Piece piece = parse_next_component();
    if (piece.component)
      return;
    rest = Bytes(rest.as_ptr() + piece.size, rest.len() - piece.size);
  }
}

// The bound keeps the root or a leading "." in place, so "/" is not trimmed to nothing.
void Components::trim_right() {
  while (rest.len() > len_before_body()) {
    Piece piece = parse_next_component_back();
    if (piece.component)
      return;
    rest = Bytes(rest.as_ptr(), rest.len() - piece.size);
  }
}

Option<Component> Components::next_slow() {
  while (!finished()) {
    switch (front) {
    case State::Prefix:
      front = State::StartDir;
      break;
    case State::StartDir:
      front = State::Body;
      if (has_physical_root) {
        rest = Bytes(rest.as_ptr() + 1, rest.len() - 1);
        return Some(Component::root_dir());
      }
      if (include_cur_dir()) {
        // Takes the "." alone. A separator behind it becomes an empty piece, which the Body state
        // skips.
        rest = Bytes(rest.as_ptr() + 1, rest.len() - 1);
        return Some(Component::cur_dir());
      }
      break;
    case State::Body: {
      if (rest.is_empty()) {
        front = State::Done;
        break;
      }
      Piece piece = parse_next_component();
      rest = Bytes(rest.as_ptr() + piece.size, rest.len() - piece.size);
      if (piece.component)
        return piece.component;
      break;
    }
    case State::Done:
      break;
    }
  }
  return None;
}

Option<Component> Components::next_back_slow() {
  while (!finished()) {
    switch (back) {
    case State::Body: {
      // Nothing but the root or a leading "." can be left, and the next state hands that out.
      if (rest.len() <= len_before_body()) {
        back = State::StartDir;
        break;
      }
      Piece piece = parse_next_component_back();
      rest = Bytes(rest.as_ptr(), rest.len() - piece.size);
      if (piece.component)
        return piece.component;
      break;
    }
    case State::StartDir:
      back = State::Prefix;
      if (has_physical_root) {
        rest = Bytes(rest.as_ptr(), rest.len() - 1);
        return Some(Component::root_dir());
      }
      if (include_cur_dir()) {
        rest = Bytes(rest.as_ptr(), rest.len() - 1);
        return Some(Component::cur_dir());
      }
      break;
    case State::Prefix:
      back = State::Done;
      break;
    case State::Done:
      break;
    }
  }
  return None;
}

// Trims a copy, so the iterator itself does not move. An end is trimmed only in its Body state, as
// before that the root or a leading "." may still be due. For "/a//b/" after one next_back(),
// `rest` is "/a/" and the result is "/a".
Path Components::as_path() const {
  Components c = *this;
  if (c.front == State::Body)
    c.trim_left();
  if (c.back == State::Body)
    c.trim_right();
  return Path::from_bytes(c.rest);
}

Path Iter::as_path() const { return inner.as_path(); }

bool operator==(const Components &a, const Components &b) {
  // Equal bytes in equal states yield equal components, which settles it without parsing. A failed
  // test proves nothing, since "a//b" and "a/b" differ in bytes but not in components, so the walk
  // below decides.
  if (a.rest.len() == b.rest.len() && a.front == b.front &&
      a.back == State::Body && b.back == State::Body &&
      OsStr::from_bytes(a.rest) == OsStr::from_bytes(b.rest))
    return true;
  Components x = a;
  Components y = b;
  for (;;) {
    Option<Component> l = x.next_back();
    Option<Component> r = y.next_back();
    if (!l || !r)
      return !l && !r;
    if (!(*l == *r))
      return false;
  }
}

cxx::strong_ordering compare_components(Components left, Components right) {
  if (left.front == right.front) {
    const u8 *l = left.rest.as_ptr();
    const u8 *r = right.rest.as_ptr();
    usize common =
        left.rest.len() < right.rest.len() ? left.rest.len() : right.rest.len();
    usize diff = 0;
    while (diff < common && l[diff] == r[diff])
      ++diff;
    if (diff == common && left.rest.len() == right.rest.len())
      return cxx::strong_ordering::equal;
    // Skip to the start of the first component that differs. Both go on in
    // their body: the skipped bytes held the root or leading "." if any.
    usize sep = diff;
    // "foo/bar" and "foo/baz" differ at 6; backing up to 4 lets the whole components "bar" and
    // "baz" be compared.
    while (sep > 0 && l[sep - 1] != SEP)
      --sep;
    if (sep > 0) {
      left.rest = Bytes(l + sep, left.rest.len() - sep);
      right.rest = Bytes(r + sep, right.rest.len() - sep);
      // Left in StartDir, an absolute path would lose the first byte of its remaining body as if
      // it were a second root.
      left.front = State::Body;
      right.front = State::Body;
    }
  }
  for (;;) {
    Option<Component> a = left.next();
    Option<Component> b = right.next();
    if (!a || !b) {
      if (!a && !b)
        return cxx::strong_ordering::equal;
      // The path that runs out first sorts first: "a" is less than "a/b".
      return !a ? cxx::strong_ordering::less : cxx::strong_ordering::greater;
    }
    cxx::strong_ordering o = *a <=> *b;
    if (o != 0)
      return o;
  }
}

} // namespace velk::std::path

namespace velk::core::fmt {

using std::path::Component;

Result Debug<Component>::fmt(const Component &c, Formatter &f) {
  switch (c.kind()) {
  case Component::Kind::Prefix:
    return f.write_str("Prefix");
  case Component::Kind::RootDir:
    return f.write_str("RootDir");
  case Component::Kind::CurDir:
    return f.write_str("CurDir");
  case Component::Kind::ParentDir:
    return f.write_str("ParentDir");
  case Component::Kind::Normal:
    break;
  }
  std::ffi::OsStr name = c.name();
  return f.debug_tuple("Normal").field(name).finish();
}

Result Debug<std::path::Components>::fmt(const std::path::Components &c,
                                         Formatter &f) {
  VELK_TRY(f.write_str("Components("));
  // next() consumes what it returns and `c` is const, so a copy is walked.
  std::path::Components it = c;
  DebugList list = f.debug_list();
  while (Option<Component> x = it.next())
    list.entry(*x);
  VELK_TRY(list.finish());
  return f.write_str(")");
}

Result Debug<std::path::Iter>::fmt(const std::path::Iter &c, Formatter &f) {
  VELK_TRY(f.write_str("Iter("));
  std::path::Iter it = c;
  DebugList list = f.debug_list();
  while (Option<std::ffi::OsStr> x = it.next())
    list.entry(*x);
  VELK_TRY(list.finish());
  return f.write_str(")");
}

} // namespace velk::core::fmt
