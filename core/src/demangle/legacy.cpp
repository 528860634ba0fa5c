// The legacy scheme: recognition and rendering of "_ZN" names.
#include "core/src/demangle/legacy.h"

#include "core/src/result.h"

namespace velk::core::demangle::legacy {

static bool is_digit(char c) { return c >= '0' && c <= '9'; }

static bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Reads the decimal length at `*pos` of an element that must fit in the
// `n - *pos` bytes that follow; false on no digits or a length that does
// not fit (so the accumulation cannot overflow: it stops once above n).
static bool read_length(const char *p, usize n, usize &pos, usize &len) {
  if (pos >= n || !is_digit(p[pos]))
    return false;
  usize v = 0;
  while (pos < n && is_digit(p[pos])) {
    v = v * 10 + static_cast<usize>(p[pos] - '0');
    pos++;
    if (v > n)
      return false;
  }
  if (v > n - pos)
    return false;
  len = v;
  return true;
}

bool parse(Str name, Parsed &out) {
  const char *p = name.as_ptr();
  usize n = name.len();
  usize start;
  if (n >= 3 && p[0] == '_' && p[1] == 'Z' && p[2] == 'N')
    start = 3;
  else if (n >= 2 && p[0] == 'Z' && p[1] == 'N')
    start = 2;
  else if (n >= 4 && p[0] == '_' && p[1] == '_' && p[2] == 'Z' && p[3] == 'N')
    start = 4;
  else
    return false;
  for (usize i = start; i < n; i++)
    if (static_cast<unsigned char>(p[i]) >= 0x80)
      return false;
  usize pos = start;
  usize elements = 0;
  while (true) {
    if (pos >= n)
      return false;
    if (p[pos] == 'E')
      break;
    usize len;
    if (!read_length(p, n, pos, len))
      return false;
    pos += len;
    elements++;
  }
  out.inner = Str(p + start, pos - start);
  out.elements = elements;
  out.suffix = Str(p + pos + 1, n - pos - 1);
  return true;
}

// "h" followed only by hexadecimal digits.
static bool is_hash(Str e) {
  const char *p = e.as_ptr();
  if (e.len() == 0 || p[0] != 'h')
    return false;
  for (usize i = 1; i < e.len(); i++)
    if (!is_hex_digit(p[i]))
      return false;
  return true;
}

static bool str_eq(const char *p, usize n, const char *lit) {
  usize i = 0;
  for (; i < n; i++)
    if (lit[i] == '\0' || lit[i] != p[i])
      return false;
  return lit[i] == '\0';
}

// Writes the text of the escape between the two "$" (`p`, `n` bytes, the
// dollars excluded); false when it is not one this scheme knows.
static bool decode_escape(const char *p, usize n, fmt::Formatter &f,
                          fmt::Result &r) {
  struct Named {
    const char *name;
    const char *text;
  };
  static constexpr Named NAMED[] = {
      {"SP", "@"}, {"BP", "*"}, {"RF", "&"}, {"LT", "<"},
      {"GT", ">"}, {"LP", "("}, {"RP", ")"}, {"C", ","},
  };
  for (const Named &e : NAMED) {
    if (str_eq(p, n, e.name)) {
      r = f.write_str(Str(e.text, 1));
      return true;
    }
  }
  if (n < 2 || p[0] != 'u')
    return false;
  // "u" + lower-case hex; more than six digits cannot be a scalar value,
  // which also keeps the accumulation from overflowing.
  if (n - 1 > 6)
    return false;
  u32 code = 0;
  for (usize i = 1; i < n; i++) {
    char c = p[i];
    u32 digit;
    if (is_digit(c))
      digit = static_cast<u32>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<u32>(c - 'a' + 10);
    else
      return false;
    code = code * 16 + digit;
  }
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return false;
  if (code <= 31 || (code >= 127 && code <= 159))
    return false;
  char buf[4];
  usize len;
  if (code < 0x80) {
    buf[0] = static_cast<char>(code);
    len = 1;
  } else if (code < 0x800) {
    buf[0] = static_cast<char>(0xC0 | (code >> 6));
    buf[1] = static_cast<char>(0x80 | (code & 0x3F));
    len = 2;
  } else if (code < 0x10000) {
    buf[0] = static_cast<char>(0xE0 | (code >> 12));
    buf[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    buf[2] = static_cast<char>(0x80 | (code & 0x3F));
    len = 3;
  } else {
    buf[0] = static_cast<char>(0xF0 | (code >> 18));
    buf[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    buf[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    buf[3] = static_cast<char>(0x80 | (code & 0x3F));
    len = 4;
  }
  r = f.write_str(Str(buf, len));
  return true;
}

static fmt::Result write_element(const char *p, usize n, fmt::Formatter &f) {
  if (n >= 2 && p[0] == '_' && p[1] == '$') {
    p++;
    n--;
  }
  usize i = 0;
  while (i < n) {
    if (p[i] == '.') {
      if (i + 1 < n && p[i + 1] == '.') {
        VELK_TRY(f.write_str("::"));
        i += 2;
      } else {
        VELK_TRY(f.write_str("."));
        i++;
      }
      continue;
    }
    if (p[i] == '$') {
      usize close = i + 1;
      while (close < n && p[close] != '$')
        close++;
      fmt::Result r = Ok();
      if (close == n || !decode_escape(p + i + 1, close - i - 1, f, r))
        return f.write_str(Str(p + i, n - i));
      VELK_TRY(r);
      i = close + 1;
      continue;
    }
    usize run = i;
    while (run < n && p[run] != '$' && p[run] != '.')
      run++;
    VELK_TRY(f.write_str(Str(p + i, run - i)));
    i = run;
  }
  return Ok();
}

fmt::Result display(Str inner, usize elements, fmt::Formatter &f) {
  const char *p = inner.as_ptr();
  usize n = inner.len();
  usize pos = 0;
  for (usize k = 0; k < elements; k++) {
    usize len = 0;
    // The text was validated by parse; a failure here cannot happen, but
    // stopping is the safe answer if it did.
    if (!read_length(p, n, pos, len))
      return Ok();
    const char *e = p + pos;
    pos += len;
    if (k + 1 == elements && f.alternate() && is_hash(Str(e, len)))
      break;
    if (k != 0)
      VELK_TRY(f.write_str("::"));
    VELK_TRY(write_element(e, len, f));
  }
  return Ok();
}

} // namespace velk::core::demangle::legacy
