// The edits of a PathBuf. An argument may view the buffer being edited
// (p.push(p.file_name())): such an argument is copied out first, since an
// edit may move or overwrite the bytes it views.
#include "core/src/macros/panic.h"
#include "std/src/path.h"

namespace velk::std::path {

using Bytes = core::slice::Slice<const u8>;

// Tests against the whole capacity, not just the length. Addresses are compared as integers
// because the order of pointers into different objects is unspecified. An empty argument has no
// bytes to lose.
static bool views_into(const alloc::vec::Vec<u8> &v, OsStr s) {
  if (s.is_empty() || v.capacity() == 0)
    return false;
  usize p = cxx::bit_cast<usize>(s.as_bytes().as_ptr());
  usize base = cxx::bit_cast<usize>(v.as_ptr());
  return p >= base && p < base + v.capacity();
}

static bool has_sep(OsStr s) {
  for (u8 b : s.as_bytes())
    if (b == '/')
      return true;
  return false;
}

static void check_extension(OsStr ext) {
  if (has_sep(ext))
    VELK_PANIC("extension cannot contain path separators: {:?}", ext);
}

// `s` must view bytes of `v`; subtracting pointers into different arrays is undefined.
static usize offset_in(const alloc::vec::Vec<u8> &v, OsStr s) {
  return static_cast<usize>(s.as_bytes().as_ptr() - v.as_ptr());
}

void PathBuf::push(Path path) {
  alloc::vec::Vec<u8> &v = inner.as_mut_vec();
  if (views_into(v, path.as_os_str())) {
    OsString copy = OsString::from(path.as_os_str());
    // The copy lies outside the buffer, so this recurses once.
    push(Path(copy.as_os_str()));
    return;
  }
  // A rooted path replaces the buffer. Otherwise a '/' is added where one is needed, even if
  // `path` is empty: pushing "" onto "a" gives "a/".
  if (path.has_root())
    v.clear();
  else if (!v.is_empty() && v[v.len() - 1] != '/')
    v.push('/');
  v.extend_from_slice(path.as_bytes());
}

bool PathBuf::pop() {
  Option<Path> parent = as_path().parent();
  if (!parent)
    return false;
  // The parent is a view from the start of the buffer, so its length is where to cut.
  inner.as_mut_vec().truncate(parent->len());
  return true;
}

void PathBuf::set_file_name(OsStr name) {
  if (views_into(inner.as_mut_vec(), name)) {
    OsString copy = OsString::from(name);
    set_file_name(copy.as_os_str());
    return;
  }
  // A final ".." or a root is not a file name and stays: "a/.." with "x" becomes "a/../x".
  if (as_path().file_name())
    (void)pop();
  push(Path(name));
}

bool PathBuf::set_extension(OsStr ext) {
  check_extension(ext);
  alloc::vec::Vec<u8> &v = inner.as_mut_vec();
  if (views_into(v, ext)) {
    OsString copy = OsString::from(ext);
    return set_extension(copy.as_os_str());
  }
  Option<OsStr> stem = as_path().file_stem();
  if (!stem)
    return false;
  // Cutting at the end of the stem removes the old extension and trailing separators: "a/b.txt/"
  // with "md" becomes "a/b.md", and with an empty `ext` "a/b".
  usize end = offset_in(v, *stem) + stem->len();
  inner.truncate(end);
  if (!ext.is_empty()) {
    v.reserve(1 + ext.len());
    v.push('.');
    v.extend_from_slice(ext.as_bytes());
  }
  return true;
}

bool PathBuf::add_extension(OsStr ext) {
  check_extension(ext);
  alloc::vec::Vec<u8> &v = inner.as_mut_vec();
  if (views_into(v, ext)) {
    OsString copy = OsString::from(ext);
    return add_extension(copy.as_os_str());
  }
  Option<OsStr> name = as_path().file_name();
  if (!name)
    return false;
  if (ext.is_empty())
    return true;
  // Cuts behind the full name, so the old extension stays and trailing separators go: "a.tar/"
  // with "gz" becomes "a.tar.gz".
  usize end = offset_in(v, *name) + name->len();
  inner.truncate(end);
  v.reserve(1 + ext.len());
  v.push('.');
  v.extend_from_slice(ext.as_bytes());
  return true;
}

void PathBuf::push_trailing_sep() {
  alloc::vec::Vec<u8> &v = inner.as_mut_vec();
  if (!v.is_empty() && v[v.len() - 1] != '/')
    v.push('/');
}

void PathBuf::pop_trailing_sep() {
  alloc::vec::Vec<u8> &v = inner.as_mut_vec();
  if (v.is_empty() || v[v.len() - 1] != '/')
    return;
  // A path that is its root alone keeps its separators.
  Components c = as_path().components();
  // Without this test the loop at the end would empty "//"; "a//" has a name and becomes "a".
  bool only_root = true;
  while (Option<Component> x = c.next())
    if (x->kind() != Component::Kind::RootDir)
      only_root = false;
  if (only_root)
    return;
  usize n = v.len();
  while (n > 0 && v[n - 1] == '/')
    --n;
  v.truncate(n);
}

} // namespace velk::std::path
