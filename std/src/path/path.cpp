// The queries of a Path, all read from its components.
#include "std/src/path.h"
#include "core/src/fmt/formatter.h"

namespace velk::std::path {

using Bytes = core::slice::Slice<const u8>;
using Kind = Component::Kind;

// The offset basis and, below it, the prime of the 64-bit FNV-1a hash.
static constexpr u64 FNV_OFFSET = 0xcbf29ce484222325;
static constexpr u64 FNV_PRIME = 0x100000001b3;

static bool is_dot_dot(OsStr name) { return name == OsStr(".."); }

// Views the bytes from `from` up to `to` without copying them. Nothing is checked here, so callers
// must keep from <= to <= s.len().
static OsStr sub(OsStr s, usize from, usize to) {
  return OsStr::from_bytes(Bytes(s.as_bytes().as_ptr() + from, to - from));
}

// Takes off the last component and lets as_path trim the separators that stood before it. "a" has
// the parent "", while "/" and "" have none.
Option<Path> Path::parent() const {
  Components c = components();
  Option<Component> last = c.next_back();
  if (!last || last->kind() == Kind::RootDir || last->kind() == Kind::Prefix)
    return None;
  return Some(c.as_path());
}

// A trailing separator or "." does not hide the name: "a/b/." gives "b". A path ending in ".." or
// made of the root alone has none.
Option<OsStr> Path::file_name() const {
  Option<Component> last = components().next_back();
  if (!last || !last->is_normal())
    return None;
  return Some(last->name());
}

// The name split at its last dot: (stem, extension).
struct DotSplit {
  OsStr before;
  Option<OsStr> after;
};

static DotSplit split_at_last_dot(OsStr name) {
  if (is_dot_dot(name))
    return DotSplit{name, None};
  const u8 *p = name.as_bytes().as_ptr();
  usize i = name.len();
  while (i > 0 && p[i - 1] != '.')
    --i;
  // `i` is now just past the last dot: 6 for "a.tar.gz", which splits into "a.tar" and "gz". 0
  // means no dot and 1 a leading dot alone, so ".bashrc" is all stem. "a." has an extension, the
  // empty one.
  if (i <= 1)
    return DotSplit{name, None};
  return DotSplit{sub(name, 0, i - 1), Some(sub(name, i, name.len()))};
}

Option<OsStr> Path::file_stem() const {
  Option<OsStr> name = file_name();
  if (!name)
    return None;
  return Some(split_at_last_dot(*name).before);
}

Option<OsStr> Path::extension() const {
  Option<OsStr> name = file_name();
  if (!name)
    return None;
  return split_at_last_dot(*name).after;
}

Option<OsStr> Path::file_prefix() const {
  Option<OsStr> name = file_name();
  if (!name)
    return None;
  if (is_dot_dot(*name))
    return name;
  const u8 *p = name->as_bytes().as_ptr();
  // Starting at 1 keeps a leading dot in the prefix: ".config.toml" gives ".config".
  for (usize i = 1; i < name->len(); ++i)
    if (p[i] == '.')
      return Some(sub(*name, 0, i));
  return name;
}

// Walks `prefix` along `it` from the front; the rest of `it` when every
// component of `prefix` matched.
static Option<Components> iter_after(Components it, Components prefix) {
  for (;;) {
    // A copy takes the step and `it` follows only after a match, so when `prefix` runs out `it`
    // still holds the first component beyond it.
    Components peek = it;
    Option<Component> x = peek.next();
    Option<Component> y = prefix.next();
    if (!y)
      return Some(it);
    if (!x || !(*x == *y))
      return None;
    it = peek;
  }
}

// Compares whole components from the back, so "a/bc" does not end with "c". An empty suffix
// matches.
static bool ends_after(Components it, Components suffix) {
  for (;;) {
    Option<Component> x = it.next_back();
    Option<Component> y = suffix.next_back();
    if (!y)
      return true;
    if (!x || !(*x == *y))
      return false;
  }
}

bool Path::starts_with(Path base) const {
  return iter_after(components(), base.components()).is_some();
}

bool Path::ends_with(Path child) const {
  return ends_after(components(), child.components());
}

// The result views this path's bytes. as_path trims the separators left ahead of it, so "/a//b"
// without "/a" is "b".
core::result::Result<Path, StripPrefixError>
Path::strip_prefix(Path base) const {
  Option<Components> rest = iter_after(components(), base.components());
  if (!rest)
    return Err(StripPrefixError{});
  return Ok(rest->as_path());
}

PathBuf Path::to_path_buf() const { return PathBuf::from(*this); }

// Reserves room for both paths and one separator. If `path` is absolute, the second push discards
// the first and the result is `path` alone.
PathBuf Path::join(Path path) const {
  PathBuf out = PathBuf::with_capacity(len() + 1 + path.len());
  out.push(*this);
  out.push(path);
  return out;
}

PathBuf Path::with_file_name(OsStr name) const {
  PathBuf out = to_path_buf();
  out.set_file_name(name);
  return out;
}

PathBuf Path::with_extension(OsStr ext) const {
  usize keep = len();
  if (Option<OsStr> old = extension())
    keep -= old->len();
  PathBuf out = PathBuf::with_capacity(keep + 1 + ext.len());
  out.push(*this);
  out.set_extension(ext);
  return out;
}

PathBuf Path::with_added_extension(OsStr ext) const {
  PathBuf out = PathBuf::with_capacity(len() + 1 + ext.len());
  out.push(*this);
  out.add_extension(ext);
  return out;
}

// Resolves ".." by text, without asking the file system, so the result may name another file where
// symbolic links are involved. "/a/../b" becomes "/b", while "a/../.." is an error.
core::result::Result<PathBuf, NormalizeError>
Path::normalize_lexically() const {
  PathBuf out;
  Components it = components();
  Components peek = it;
  Option<Component> first = peek.next();
  if (!first)
    return Ok(PathBuf());
  // The length of `out` that ".." must not cut below: 1 after a leading "/" or ".", 0 when the
  // path starts with a name.
  usize floor = 0;
  switch (first->kind()) {
  case Kind::ParentDir:
  case Kind::Prefix:
    return Err(NormalizeError{});
  case Kind::RootDir:
  case Kind::CurDir:
    out.push(Path(first->as_os_str()));
    floor = out.as_os_str().len();
    it = peek;
    break;
  case Kind::Normal:
    // Pushed by the loop below, with nothing beneath it.
    break;
  }
  while (Option<Component> c = it.next()) {
    switch (c->kind()) {
    case Kind::Prefix:
    case Kind::RootDir:
      return Err(NormalizeError{});
    case Kind::CurDir:
      break;
    case Kind::ParentDir:
      // At the floor no name is left to pop, so "/.." is an error rather than "/".
      if (out.as_os_str().len() == floor)
        return Err(NormalizeError{});
      (void)out.pop();
      break;
    case Kind::Normal:
      out.push(Path(c->name()));
      break;
    }
  }
  return Ok(static_cast<PathBuf &&>(out));
}

// Hashes components rather than raw bytes, so that paths with equal components get equal hashes:
// "a//b" and "a/b" agree.
u64 Path::hash() const {
  u64 h = FNV_OFFSET;
  Components c = components();
  while (Option<Component> x = c.next()) {
    h = (h ^ static_cast<u8>(x->kind())) * FNV_PRIME;
    OsStr name = x->name();
    for (u8 b : name.as_bytes())
      h = (h ^ b) * FNV_PRIME;
    // The name's length ends it, so "ab" differs from "a" then "b".
    usize n = name.len();
    for (usize i = 0; i < sizeof(n); ++i)
      h = (h ^ static_cast<u8>(n >> (8 * i))) * FNV_PRIME;
  }
  return h;
}

PathBuf BoxedPath::into_path_buf() && {
  return PathBuf(static_cast<ffi::BoxedOsStr &&>(inner).into_os_string());
}

} // namespace velk::std::path

namespace velk::core::fmt {

Result
Display<std::path::StripPrefixError>::fmt(const std::path::StripPrefixError &,
                                          Formatter &f) {
  return f.pad("prefix not found");
}
Result
Debug<std::path::StripPrefixError>::fmt(const std::path::StripPrefixError &,
                                        Formatter &f) {
  return f.write_str("StripPrefixError(())");
}
Result
Display<std::path::NormalizeError>::fmt(const std::path::NormalizeError &,
                                        Formatter &f) {
  return f.pad("parent reference `..` points outside of base directory");
}
Result Debug<std::path::NormalizeError>::fmt(const std::path::NormalizeError &,
                                             Formatter &f) {
  return f.write_str("NormalizeError");
}

} // namespace velk::core::fmt
