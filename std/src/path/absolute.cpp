// `absolute`: a path made absolute against the current directory, by its
// text alone.
#include "std/src/path.h"
#include "std/src/sys/env/posix/current_dir.h"

namespace velk::std::path {

io::Result<PathBuf> absolute(Path path) {
  // Components drop a trailing '/', so it is noted here, before `path` is reassigned, and put back
  // at the end.
  bool trailing_sep =
      !path.is_empty() && path.as_bytes()[path.len() - 1] == '/';
  if (auto stripped = path.strip_prefix(Path(".")); stripped.is_ok())
    path = stripped.value_ref();
  PathBuf out;
  Components c = path.components();
  if (path.is_absolute()) {
    const u8 *p = path.as_bytes().as_ptr();
    // Exactly two leading separators are kept, since POSIX lets them have a meaning of their own:
    // "//a" stays "//a", while "///a" becomes "/a".
    bool two_slashes =
        path.len() >= 2 && p[1] == '/' && (path.len() == 2 || p[2] != '/');
    // The root component is then skipped, because pushing its "/" would clear the "//" just
    // written.
    if (two_slashes) {
      out.push(Path("//"));
      (void)c.next();
    }
  } else {
    VELK_TRY_ASSIGN(alloc::vec::Vec<u8> cwd, sys::env::posix::current_dir());
    out = PathBuf(OsString::from_vec(static_cast<alloc::vec::Vec<u8> &&>(cwd)));
  }
  while (Option<Component> x = c.next())
    out.push(Path(x->as_os_str()));
  if (trailing_sep)
    out.push(Path(""));
  return Ok(static_cast<PathBuf &&>(out));
}

} // namespace velk::std::path
