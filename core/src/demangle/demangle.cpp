// Classification of symbol names and the size-limited rendering.
#include "core/src/demangle/demangle.h"

#include "core/src/demangle/legacy.h"
#include "core/src/demangle/v0.h"
#include "core/src/panicking.h"

namespace velk::core::demangle {

namespace {

// Forwards to the real sink while the byte budget lasts. A write that does
// not fit sets `exhausted` and fails; a failure of the real sink sets
// `sink_failed`, so that the caller can tell the two apart.
struct SizeLimitedFmtAdapter {
  fmt::Formatter *inner;
  usize remaining;
  bool exhausted;
  bool sink_failed;

  fmt::Result write_str(Str s) {
    if (s.len() > remaining) {
      exhausted = true;
      return Err(fmt::Error{});
    }
    remaining -= s.len();
    fmt::Result r = inner->write_str(s);
    if (r.is_err())
      sink_failed = true;
    return r;
  }
};

} // namespace

static bool is_llvm_suffix_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == '@';
}

// Cuts a trailing ".llvm." + [0-9A-F@]* from `name`.
static Str cut_llvm_suffix(Str name) {
  const char *p = name.as_ptr();
  usize n = name.len();
  constexpr usize MARKER = 6; // ".llvm."
  if (n < MARKER)
    return name;
  for (usize at = 0; at + MARKER <= n; at++) {
    if (p[at] != '.' || p[at + 1] != 'l' || p[at + 2] != 'l' ||
        p[at + 3] != 'v' || p[at + 4] != 'm' || p[at + 5] != '.')
      continue;
    usize i = at + MARKER;
    while (i < n && is_llvm_suffix_char(p[i]))
      i++;
    if (i == n)
      return Str(p, at);
  }
  return name;
}

// Empty, or "." followed by printable ASCII other than space.
static bool is_valid_suffix(Str s) {
  if (s.len() == 0)
    return true;
  if (s.as_ptr()[0] != '.')
    return false;
  for (usize i = 0; i < s.len(); i++) {
    char c = s.as_ptr()[i];
    if (c < '!' || c > '~')
      return false;
  }
  return true;
}

Demangle demangle(Str name) {
  Demangle d{};
  d.has_style = false;
  d.original = name;
  d.suffix = Str();
  Str cut = cut_llvm_suffix(name);

  legacy::Parsed lp{};
  if (legacy::parse(cut, lp)) {
    if (is_valid_suffix(lp.suffix)) {
      d.has_style = true;
      d.style =
          DemangleStyle{DemangleStyle::Kind::Legacy, lp.inner, lp.elements};
      d.suffix = lp.suffix;
    }
    return d;
  }
  Str inner;
  Str suffix;
  if (v0::parse(cut, inner, suffix) && is_valid_suffix(suffix)) {
    d.has_style = true;
    d.style = DemangleStyle{DemangleStyle::Kind::V0, inner, 0};
    d.suffix = suffix;
  }
  return d;
}

result::Result<Demangle, TryDemangleError> try_demangle(Str name) {
  Demangle d = demangle(name);
  if (!d.has_style)
    return Err(TryDemangleError{});
  return Ok(d);
}

} // namespace velk::core::demangle

namespace velk::core::fmt {

Result Display<demangle::DemangleStyle>::fmt(const demangle::DemangleStyle &s,
                                             Formatter &f) {
  if (s.kind == demangle::DemangleStyle::Kind::Legacy)
    return demangle::legacy::display(s.inner, s.elements, f);
  return demangle::v0::display(s.inner, f);
}

Result Display<demangle::Demangle>::fmt(const demangle::Demangle &d,
                                        Formatter &f) {
  if (!d.has_style) {
    VELK_TRY(f.write_str(d.original));
    return f.write_str(d.suffix);
  }
  demangle::SizeLimitedFmtAdapter limited{&f, demangle::SIZE_LIMIT, false,
                                          false};
  Formatter inner(Write::from(limited), f.options());
  Result r = Display<demangle::DemangleStyle>::fmt(d.style, inner);
  if (r.is_err()) {
    // A failing sink is the caller's error to see; running out of budget is
    // not an error at all. Anything else means a renderer reported an
    // error no sink gave it.
    if (limited.sink_failed)
      return r;
    if (!limited.exhausted)
      core::panicking::panic(
          "`fmt::Error` from `SizeLimitedFmtAdapter` was discarded");
    VELK_TRY(f.write_str("{size limit reached}"));
  }
  return f.write_str(d.suffix);
}

} // namespace velk::core::fmt
