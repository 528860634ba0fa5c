// The version-0 scheme: one recursive-descent walk that both validates
// (no output) and prints (with output).
#include "core/src/demangle/v0.h"

#include "core/src/result.h"

namespace velk::core::demangle::v0 {

namespace {

// The walk's state. Every print_* function returns false only when the
// output failed (the sink, or the size limit behind it): callers stop at
// once. Invalid syntax and the depth limit are not errors of the walk: the
// printer writes their marker, sets `failed`, and from then on every
// element it would print is a "?". While validating (`out` null) nothing is
// written and back-references are not followed, so validation reads each
// byte once.
struct Printer {
  // First byte after the prefix; `pos` and the targets of back-references are offsets from here.
  const char *sym;
  usize len;
  usize pos;
  u32 depth;
  // Number of lifetimes bound by the enclosing "for<...>" binders. The text counts from the
  // innermost one outwards, so a lifetime's letter can only be worked out from this total.
  u64 bound_lifetimes;
  fmt::Formatter *out;
  bool failed;
  // The failure was the depth limit, not invalid syntax.
  bool too_deep;

  bool write(Str s) { return out == nullptr || out->write_str(s).is_ok(); }
  // Takes string literals; N counts the terminating NUL, which must not be written.
  template <usize N> bool write(const char (&lit)[N]) {
    return write(Str(lit, N - 1));
  }
  // False while validating, so code guarded by `!alternate()` also has to test `out` if it wants
  // to skip work in that pass.
  bool alternate() const { return out != nullptr && out->alternate(); }

  // The result is that of the write, so it is true after a marker was written. Callers that go on
  // after a true result must look at `failed` to learn that the syntax was bad.
  bool fail(Str marker) {
    failed = true;
    return write(marker);
  }
  bool invalid() { return fail("{invalid syntax}"); }
  // Called when enter() returned false. That call had already raised `depth`, so the level is
  // given back here and the caller must not call leave() again.
  bool deep() {
    leave();
    too_deep = true;
    return fail("{recursion limit reached}");
  }

  bool eof() const { return pos >= len; }
  // Yields '\0' at the end of the input and consumes nothing, so a comparison with a tag character
  // simply fails there.
  char peek() const { return pos < len ? sym[pos] : '\0'; }
  bool eat(char c) {
    if (pos < len && sym[pos] == c) {
      pos++;
      return true;
    }
    return false;
  }
  bool next(char &c) {
    if (pos >= len)
      return false;
    c = sym[pos++];
    return true;
  }

  bool integer_62(u64 &v);
  bool opt_integer_62(char tag, u64 &v);
  bool hex_nibbles(Str &digits);
  bool ident(Str &ascii, Str &puny, bool &is_puny);
  bool backref(usize &target);
  // Reads a back-reference; when printing, runs `print` at its target and
  // comes back. Validation only checks that it points backwards, so that
  // the work of a pass that prints nothing stays linear in the name.
  template <class F> bool follow_backref(F print) {
    // The target may be an element that encloses this reference, which would print itself again.
    // Each round passes through enter(), so the depth limit ends such a cycle. Because validation
    // does not look at the target, a name that parse() accepted can still turn out invalid while
    // it is printed.
    usize target;
    if (!backref(target))
      return invalid();
    if (out == nullptr)
      return true;
    // Printing at the target moves `pos`; the walk must resume right behind the reference, not
    // behind the text it points to.
    usize saved = pos;
    pos = target;
    bool ok = print();
    pos = saved;
    return ok;
  }

  bool print_decimal(u64 v);
  bool print_hex(u64 v);
  bool print_ident(Str ascii, Str puny, bool is_puny);
  bool print_lifetime(u64 index);
  bool print_binder(u64 &saved);
  bool print_path(bool in_value);
  bool print_generic_arg();
  bool print_type();
  bool print_sig();
  bool print_dyn();
  bool print_pat();
  bool print_const(bool in_value);
  bool print_const_uint(char ty);
  bool print_const_str_literal();
  bool print_quoted_char(u32 c, char quote);
  bool skip_path();
  bool enter();
  void leave() { depth--; }
};

} // namespace

static bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
static bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
static bool is_digit(char c) { return c >= '0' && c <= '9'; }

// PARSE writes the marker and usually makes the function return true; OUT returns false when the
// sink failed. Both leave the function at once, so functions that call enter() do not use them:
// they carry the result in `ok` to reach their leave().
#define PARSE(expr)                                                            \
  do {                                                                         \
    if (!(expr))                                                               \
      return invalid();                                                        \
  } while (0)
#define OUT(expr)                                                              \
  do {                                                                         \
    if (!(expr))                                                               \
      return false;                                                            \
  } while (0)

// Raises `depth` even when it returns false, so that each call is matched by one leave(), either
// the caller's own or the one in deep().
bool Printer::enter() {
  depth++;
  return depth <= MAX_DEPTH;
}

// "_" is 0; otherwise base-62 digits ended by "_", plus one.
bool Printer::integer_62(u64 &v) {
  // Examples: "_" is 0, "0_" is 1, "a_" is 11, "Z_" is 62 and "10_" is 63.
  if (eat('_')) {
    v = 0;
    return true;
  }
  u64 x = 0;
  while (true) {
    char c;
    if (!next(c))
      return false;
    if (c == '_')
      break;
    u64 d;
    if (is_digit(c))
      d = static_cast<u64>(c - '0');
    else if (is_lower(c))
      d = 10 + static_cast<u64>(c - 'a');
    else if (is_upper(c))
      d = 36 + static_cast<u64>(c - 'A');
    else
      return false;
    // Tests before multiplying that x * 62 + d still fits 64 bits; afterwards the wrapped value
    // could not be told from a valid one.
    if (x > (~u64{0} - d) / 62)
      return false;
    x = x * 62 + d;
  }
  // The final plus one would wrap to 0.
  if (x == ~u64{0})
    return false;
  v = x + 1;
  return true;
}

// An absent tag gives 0, so a present one has to start at 1: with tag 's', "s_" is 1 and "s0_" is
// 2. A number that would wrap through this second increment is rejected.
bool Printer::opt_integer_62(char tag, u64 &v) {
  if (!eat(tag)) {
    v = 0;
    return true;
  }
  u64 x;
  if (!integer_62(x) || x == ~u64{0})
    return false;
  v = x + 1;
  return true;
}

// Accepts lowercase digits only and consumes the closing "_", which is not part of `digits`. A
// lone "_" gives an empty string, which hex_value() reads as 0.
bool Printer::hex_nibbles(Str &digits) {
  usize start = pos;
  while (true) {
    char c;
    if (!next(c))
      return false;
    if (c == '_')
      break;
    if (!is_digit(c) && !(c >= 'a' && c <= 'f'))
      return false;
  }
  digits = Str(sym + start, pos - 1 - start);
  return true;
}

// ["u"] decimal-length ["_"] bytes. The length has no leading zeros and
// must fit in what is left of the input, which also bounds the
// accumulation.
bool Printer::ident(Str &ascii, Str &puny, bool &is_puny) {
  is_puny = eat('u');
  char c = peek();
  if (!is_digit(c))
    return false;
  usize n = static_cast<usize>(c - '0');
  pos++;
  // A leading 0 is the whole length, so any digit after it belongs to what follows.
  if (n != 0) {
    while (is_digit(peek())) {
      n = n * 10 + static_cast<usize>(peek() - '0');
      pos++;
      // Checked after each digit: n is at most `len` before the next multiplication, so a long run
      // of digits cannot overflow it.
      if (n > len)
        return false;
    }
  }
  // The separator is needed when the bytes themselves start with a digit or "_", which would
  // otherwise be taken as part of the length or swallowed here.
  eat('_');
  if (n > len - pos)
    return false;
  Str text(sym + pos, n);
  pos += n;
  ascii = text;
  puny = Str();
  if (is_puny) {
    // The ASCII part is what precedes the last "_"; without one, all of
    // the text is encoded.
    usize cut = n;
    // `cut` ends just behind the last "_". For "gdel_5qa" it is 5, giving the ASCII part "gdel"
    // and the encoded part "5qa".
    while (cut > 0 && text.as_ptr()[cut - 1] != '_')
      cut--;
    if (cut == 0) {
      ascii = Str();
      puny = text;
    } else {
      ascii = Str(text.as_ptr(), cut - 1);
      puny = Str(text.as_ptr() + cut, n - cut);
    }
    // The "u" prefix promises encoded characters, so text that ends in "_" is malformed.
    if (puny.len() == 0)
      return false;
  }
  return true;
}

// "B" was read at pos - 1; the target must lie strictly before it.
bool Printer::backref(usize &target) {
  usize start = pos - 1;
  u64 t;
  // Requiring a smaller offset also guarantees that the target lies inside the input and that the
  // cast cannot lose bits.
  if (!integer_62(t) || t >= start)
    return false;
  target = static_cast<usize>(t);
  return true;
}

bool Printer::print_decimal(u64 v) {
  // The largest 64-bit value has 20 decimal digits. The digits are filled in from the end, and the
  // do-while makes 0 print as "0".
  char buf[20];
  usize i = sizeof buf;
  do {
    buf[--i] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  return write(Str(buf + i, sizeof buf - i));
}

bool Printer::print_hex(u64 v) {
  char buf[16];
  usize i = sizeof buf;
  do {
    buf[--i] = "0123456789abcdef"[v % 16];
    v /= 16;
  } while (v != 0);
  return write(Str(buf + i, sizeof buf - i));
}

// Writes one to four bytes to `b` and returns how many; `b` needs room for four. The caller must
// pass a valid scalar value, since nothing is checked here. For example 0xF6 becomes C3 B6.
static usize encode_utf8(u32 c, char *b) {
  if (c < 0x80) {
    b[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    b[0] = static_cast<char>(0xC0 | (c >> 6));
    b[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    b[0] = static_cast<char>(0xE0 | (c >> 12));
    b[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    b[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  b[0] = static_cast<char>(0xF0 | (c >> 18));
  b[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  b[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  b[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// Takes 64 bits so that callers can test a value before narrowing it to u32. The excluded middle
// range is the UTF-16 surrogates, which are not characters.
static bool is_scalar(u64 c) {
  return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

static constexpr usize PUNYCODE_MAX = 128;

// RFC 3492 decoding into `outbuf`; false on malformed input, overflow or
// more than PUNYCODE_MAX characters. Out of line and not recursive, so its
// buffer never sits on the recursive frames.
[[gnu::noinline]] static bool punycode_decode(Str ascii, Str puny, u32 *outbuf,
                                              usize &count) {
  constexpr u64 BASE = 36, TMIN = 1, TMAX = 26, SKEW = 38, DAMP = 700;
  usize n_out = 0;
  for (usize i = 0; i < ascii.len(); i++) {
    if (n_out == PUNYCODE_MAX)
      return false;
    outbuf[n_out++] = static_cast<unsigned char>(ascii.as_ptr()[i]);
  }
  // Worked example with ascii "gdel" and puny "5qa": the digits 31, 16 and 0 have the weights 1,
  // 35 and 1225, so i becomes 31 + 560 + 0 = 591. With five possible positions, n becomes 128 +
  // 591 / 5 = 246 (0xF6) and i becomes 591 % 5 = 1, which inserts the character after the "g".
  u64 n = 128, bias = 72, i = 0;
  usize p = 0;
  const char *s = puny.as_ptr();
  while (p < puny.len()) {
    u64 old_i = i, w = 1;
    for (u64 k = BASE;; k += BASE) {
      if (p >= puny.len())
        return false;
      char c = s[p++];
      u64 digit;
      if (c >= 'a' && c <= 'z')
        digit = static_cast<u64>(c - 'a');
      else if (c >= '0' && c <= '9')
        digit = 26 + static_cast<u64>(c - '0');
      else
        return false;
      // i and w stay below 2^32 or decoding fails, so the products fit.
      i += digit * w;
      if (i > 0xFFFFFFFF)
        return false;
      // The threshold for this digit, held between TMIN and TMAX. A digit below it is the last one
      // of the number, so no separator is needed between numbers.
      u64 t = k <= bias ? TMIN : (k >= bias + TMAX ? TMAX : k - bias);
      if (digit < t)
        break;
      w *= BASE - t;
      if (w > 0xFFFFFFFF)
        return false;
    }
    // Counts the character about to be inserted: n_out characters leave n_out + 1 places to put
    // it.
    u64 len_plus = static_cast<u64>(n_out) + 1;
    u64 delta = i - old_i;
    // Adapts the bias to the size of the last step. `old_i` is 0 for the first number, whose step
    // is usually large and is therefore damped more strongly.
    delta = old_i == 0 ? delta / DAMP : delta / 2;
    delta += delta / len_plus;
    u64 k = 0;
    while (delta > ((BASE - TMIN) * TMAX) / 2) {
      delta /= BASE - TMIN;
      k += BASE;
    }
    bias = k + (BASE - TMIN + 1) * delta / (delta + SKEW);
    // `i` runs over all positions of one code point before moving on to the next, so the quotient
    // advances the code point and the remainder is the position.
    n += i / len_plus;
    i %= len_plus;
    if (!is_scalar(n) || n_out == PUNYCODE_MAX)
      return false;
    for (usize j = n_out; j > i; j--)
      outbuf[j] = outbuf[j - 1];
    outbuf[i] = static_cast<u32>(n);
    n_out++;
    // The next number counts on from the place behind the inserted character.
    i++;
  }
  count = n_out;
  return true;
}

[[gnu::noinline]] static bool print_punycode(Printer &p, Str ascii, Str puny) {
  u32 chars[PUNYCODE_MAX];
  usize count = 0;
  // A name that cannot be decoded is shown in its raw form. This does not set `failed`, so the
  // rest of the symbol still prints normally.
  if (!punycode_decode(ascii, puny, chars, count)) {
    OUT(p.write("punycode{"));
    OUT(p.write(ascii));
    OUT(p.write("-"));
    OUT(p.write(puny));
    return p.write("}");
  }
  for (usize k = 0; k < count; k++) {
    char b[4];
    // encode_utf8() fills `b` while the arguments are evaluated, before write() reads it.
    OUT(p.write(Str(b, encode_utf8(chars[k], b))));
  }
  return true;
}

bool Printer::print_ident(Str ascii, Str puny, bool is_puny) {
  // Validation stops here, so malformed encoded names do not make parse() reject the symbol.
  if (out == nullptr)
    return true;
  if (!is_puny)
    return write(ascii);
  return print_punycode(*this, ascii, puny);
}

// Index 0 is the erased lifetime, 1 the most recently bound one. With three bound, index 1 has
// distance 2 and prints 'c, index 3 prints 'a. From distance 26 on the number is used, as in '_26.
bool Printer::print_lifetime(u64 index) {
  OUT(write("'"));
  if (index == 0)
    return write("_");
  if (index > bound_lifetimes)
    return invalid();
  // Distance from the outermost binder, so a lifetime keeps its letter however deeply it is used.
  u64 distance = bound_lifetimes - index;
  if (distance < 26) {
    char c = static_cast<char>('a' + distance);
    return write(Str(&c, 1));
  }
  OUT(write("_"));
  return print_decimal(distance);
}

// An optional binder "G" count: prints "for<'a, ...> " and raises the
// binder depth, whose previous value goes to `saved`.
bool Printer::print_binder(u64 &saved) {
  // Set before anything can fail, so callers always have a value to restore. "G_" binds one
  // lifetime, no "G" binds none.
  saved = bound_lifetimes;
  u64 count;
  PARSE(opt_integer_62('G', count));
  if (count == 0)
    return true;
  // Each bound lifetime needs a distinct depth; a count that would wrap
  // the depth cannot name lifetimes anyone refers to.
  if (count > ~u64{0} - bound_lifetimes)
    return invalid();
  // The loop runs only when there is output. Validation just adds the count, whatever its size.
  if (out != nullptr) {
    OUT(write("for<"));
    for (u64 k = 0; k < count; k++) {
      if (k != 0)
        OUT(write(", "));
      // Raised one at a time so that index 1 names the lifetime just added: starting from none, a
      // count of 2 gives "for<'a, 'b> ".
      bound_lifetimes++;
      OUT(print_lifetime(1));
    }
    OUT(write("> "));
  }
  bound_lifetimes = saved + count;
  return true;
}

// Parses a path without printing (the impl paths of "M" and "X").
bool Printer::skip_path() {
  fmt::Formatter *saved = out;
  out = nullptr;
  bool ok = print_path(false);
  out = saved;
  return ok;
}

// `in_value` says that the path stands in an expression, where generic arguments need "::" before
// "<". It is passed on to the inner path of "N" and "I" and through back-references, but not to
// the paths within "<... as ...>".
bool Printer::print_path(bool in_value) {
  if (failed)
    return write("?");
  if (!enter())
    return deep();
  bool ok = true;
  char tag;
  if (!next(tag)) {
    leave();
    return invalid();
  }
  switch (tag) {
  case 'C': {
    u64 dis;
    Str a, pu;
    bool is_puny;
    if (!opt_integer_62('s', dis) || !ident(a, pu, is_puny)) {
      ok = invalid();
      break;
    }
    ok = print_ident(a, pu, is_puny);
    // The crate's disambiguator is shown in hexadecimal behind its name, and the alternate form
    // drops it.
    if (ok && !alternate() && dis != 0 && out != nullptr)
      ok = write("[") && print_hex(dis) && write("]");
    break;
  }
  case 'N': {
    char ns;
    if (!next(ns) || !(is_upper(ns) || is_lower(ns))) {
      ok = invalid();
      break;
    }
    ok = print_path(in_value);
    if (!ok)
      break;
    u64 dis;
    Str a, pu;
    bool is_puny;
    if (!opt_integer_62('s', dis) || !ident(a, pu, is_puny)) {
      ok = invalid();
      break;
    }
    // The prefix may have written a marker and still returned true; adding this element's name
    // would only trail it.
    if (failed)
      break;
    bool empty = a.len() == 0 && pu.len() == 0;
    // An uppercase namespace is a special item and prints in braces: "C" with no name and no
    // disambiguator gives "::{closure#0}", with "s_" it gives "::{closure#1}". For a lowercase
    // namespace the disambiguator is read but not shown.
    if (is_upper(ns)) {
      ok = write("::{");
      if (ok)
        ok = ns == 'C'   ? write("closure")
             : ns == 'S' ? write("shim")
                         : write(Str(&ns, 1));
      if (ok && !empty)
        ok = write(":") && print_ident(a, pu, is_puny);
      if (ok)
        ok = write("#") && print_decimal(dis) && write("}");
    } else if (!empty) {
      ok = write("::") && print_ident(a, pu, is_puny);
    }
    break;
  }
  case 'M':
  case 'X':
  case 'Y': {
    // "M" and "X" carry the path of the impl itself, which is parsed to get past it but not shown.
    // "M" prints "<T>", "X" and "Y" print "<T as Trait>".
    if (tag != 'Y') {
      u64 dis;
      if (!opt_integer_62('s', dis)) {
        ok = invalid();
        break;
      }
      ok = skip_path();
      if (!ok || failed)
        break;
    }
    ok = write("<") && print_type();
    if (ok && tag != 'M')
      ok = write(" as ") && print_path(false);
    if (ok)
      ok = write(">");
    break;
  }
  case 'I': {
    ok = print_path(in_value);
    if (ok && in_value)
      ok = write("::");
    if (ok)
      ok = write("<");
    // Testing `failed` is what ends the loop after bad syntax: the position no longer moves then,
    // so "E" might never be reached. The same holds for the other lists in this walk.
    for (usize k = 0; ok && !failed && !eat('E'); k++) {
      if (k != 0)
        ok = write(", ");
      if (ok)
        ok = print_generic_arg();
    }
    if (ok)
      ok = write(">");
    break;
  }
  case 'B':
    ok = follow_backref([&] { return print_path(in_value); });
    break;
  default:
    ok = invalid();
  }
  leave();
  return ok;
}

bool Printer::print_generic_arg() {
  if (eat('L')) {
    u64 index;
    PARSE(integer_62(index));
    return print_lifetime(index);
  }
  if (eat('K'))
    return print_const(false);
  return print_type();
}

// Returns an empty string for a character that is no basic type. print_type() uses that to tell
// these leaf types from compound ones.
static Str basic_type(char c) {
  switch (c) {
  case 'a':
    return "i8";
  case 'b':
    return "bool";
  case 'c':
    return "char";
  case 'd':
    return "f64";
  case 'e':
    return "str";
  case 'f':
    return "f32";
  case 'h':
    return "u8";
  case 'i':
    return "isize";
  case 'j':
    return "usize";
  case 'l':
    return "i32";
  case 'm':
    return "u32";
  case 'n':
    return "i128";
  case 'o':
    return "u128";
  case 'p':
    return "_";
  case 's':
    return "i16";
  case 't':
    return "u16";
  case 'u':
    return "()";
  case 'v':
    return "...";
  case 'x':
    return "i64";
  case 'y':
    return "u64";
  case 'z':
    return "!";
  default:
    return Str();
  }
}

bool Printer::print_sig() {
  u64 saved;
  OUT(print_binder(saved));
  if (failed)
    return true;
  if (eat('U'))
    OUT(write("unsafe "));
  if (eat('K')) {
    OUT(write("extern \""));
    // "C" has its own letter; since an identifier starts with "u" or a digit, the two cannot be
    // confused.
    if (eat('C')) {
      OUT(write("C"));
    } else {
      Str a, pu;
      bool is_puny;
      PARSE(ident(a, pu, is_puny) && !is_puny);
      if (out != nullptr) {
        for (usize k = 0; k < a.len(); k++) {
          // Identifiers cannot hold "-", so the ABI name has "_" in its place: "C_unwind" prints
          // as "C-unwind".
          char c = a.as_ptr()[k] == '_' ? '-' : a.as_ptr()[k];
          OUT(write(Str(&c, 1)));
        }
      }
    }
    OUT(write("\" "));
  }
  OUT(write("fn("));
  for (usize k = 0; !failed && !eat('E'); k++) {
    if (k != 0)
      OUT(write(", "));
    OUT(print_type());
  }
  OUT(write(")"));
  // A unit return type is consumed but not printed, as in "fn(u8)".
  if (!failed && !eat('u')) {
    OUT(write(" -> "));
    OUT(print_type());
  }
  // The binder covers only this signature, so lifetimes read after it must be counted without it.
  bound_lifetimes = saved;
  return true;
}

bool Printer::print_dyn() {
  OUT(write("dyn "));
  u64 saved;
  OUT(print_binder(saved));
  for (usize k = 0; !failed && !eat('E'); k++) {
    if (k != 0)
      OUT(write(" + "));
    OUT(print_path(false));
  }
  // Restored before the trailing lifetime is read, because that bound belongs to the object type
  // and lies outside the binder.
  bound_lifetimes = saved;
  if (failed)
    return true;
  PARSE(eat('L'));
  u64 index;
  PARSE(integer_62(index));
  if (index != 0) {
    OUT(write(" + "));
    OUT(print_lifetime(index));
  }
  return true;
}

// Patterns: "R" const const (a range), "O" patterns "E" (alternatives),
// "N" (not null).
bool Printer::print_pat() {
  // Follows the same pattern as print_path(): "?" after a failure, one level of depth, and a
  // single exit that gives the level back.
  if (failed)
    return write("?");
  if (!enter())
    return deep();
  bool ok = true;
  char tag;
  if (!next(tag)) {
    ok = invalid();
  } else if (tag == 'R') {
    ok = print_const(false) && write("..=") && print_const(false);
  } else if (tag == 'O') {
    for (usize k = 0; ok && !failed && !eat('E'); k++) {
      if (k != 0)
        ok = write(" | ");
      if (ok)
        ok = print_pat();
    }
  } else if (tag == 'N') {
    ok = write("!null");
  } else {
    ok = invalid();
  }
  leave();
  return ok;
}

bool Printer::print_type() {
  if (failed)
    return write("?");
  if (!enter())
    return deep();
  bool ok = true;
  // Only peeks, because a character that is no type tag has to be left for print_path().
  char tag = peek();
  if (Str basic = basic_type(tag); basic.len() != 0) {
    pos++;
    ok = write(basic);
    leave();
    return ok;
  }
  if (tag != '\0')
    pos++;
  switch (tag) {
  case 'A':
  case 'S':
    ok = write("[") && print_type();
    if (ok && tag == 'A')
      ok = write("; ") && print_const(true);
    if (ok)
      ok = write("]");
    break;
  case 'T': {
    usize k = 0;
    ok = write("(");
    for (; ok && !failed && !eat('E'); k++) {
      if (k != 0)
        ok = write(", ");
      if (ok)
        ok = print_type();
    }
    // One element needs the trailing comma, "(u8,)", to differ from a parenthesised type.
    if (ok && k == 1)
      ok = write(",");
    if (ok)
      ok = write(")");
    break;
  }
  case 'R':
  case 'Q': {
    ok = write("&");
    if (ok && eat('L')) {
      u64 index;
      if (!integer_62(index)) {
        ok = invalid();
        break;
      }
      // An erased lifetime is left out: the result is "&T" rather than "&'_ T".
      if (index != 0)
        ok = print_lifetime(index) && write(" ");
    }
    if (ok && tag == 'Q')
      ok = write("mut ");
    if (ok)
      ok = print_type();
    break;
  }
  case 'P':
  case 'O':
    ok = write(tag == 'P' ? Str("*const ") : Str("*mut ")) && print_type();
    break;
  case 'F':
    ok = print_sig();
    break;
  case 'D':
    ok = print_dyn();
    break;
  case 'W':
    ok = print_type() && write(" is ") && print_pat();
    break;
  case 'B':
    ok = follow_backref([&] { return print_type(); });
    break;
  default:
    if (tag != '\0')
      pos--;
    // print_path counts its own level.
    depth--;
    ok = print_path(false);
    depth++;
  }
  leave();
  return ok;
}

// An unsigned constant's digits: decimal when they fit 64 bits, else "0x"
// and the digits.
static bool hex_value(Str digits, u64 &v) {
  // Leading zeros do not count towards the limit of 16 digits. Only digits from hex_nibbles() may
  // be passed, as the conversion below relies on their being lowercase hexadecimal.
  usize k = 0;
  while (k < digits.len() && digits.as_ptr()[k] == '0')
    k++;
  if (digits.len() - k > 16)
    return false;
  v = 0;
  for (; k < digits.len(); k++) {
    char c = digits.as_ptr()[k];
    v = v * 16 + static_cast<u64>(is_digit(c) ? c - '0' : c - 'a' + 10);
  }
  return true;
}

// With type "h", the digits "1f_" print as "31u8", or as "31" in the alternate form.
bool Printer::print_const_uint(char ty) {
  Str digits;
  PARSE(hex_nibbles(digits));
  u64 v;
  if (hex_value(digits, v)) {
    OUT(print_decimal(v));
  } else {
    OUT(write("0x"));
    OUT(write(digits));
  }
  if (out != nullptr && !alternate())
    OUT(write(basic_type(ty)));
  return true;
}

bool Printer::print_quoted_char(u32 c, char quote) {
  switch (c) {
  case 0:
    return write("\\0");
  case '\t':
    return write("\\t");
  case '\n':
    return write("\\n");
  case '\r':
    return write("\\r");
  case '\\':
    return write("\\\\");
  default:
    break;
  }
  if (c == static_cast<u32>(quote)) {
    char b[2] = {'\\', quote};
    return write(Str(b, 2));
  }
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
    OUT(write("\\u{"));
    OUT(print_hex(c));
    return write("}");
  }
  char b[4];
  return write(Str(b, encode_utf8(c, b)));
}

// Decodes pairs of hex digits as UTF-8 text; false when the digits are odd
// in number or the bytes are not UTF-8. With `p` set, prints each
// character quoted.
static bool utf8_from_hex(Str digits, Printer *p, bool &out_ok) {
  out_ok = true;
  const char *s = digits.as_ptr();
  usize n = digits.len();
  if (n % 2 != 0)
    return false;
  auto byte_at = [&](usize k) -> u32 {
    auto nib = [](char c) -> u32 {
      return static_cast<u32>(c >= '0' && c <= '9' ? c - '0' : c - 'a' + 10);
    };
    return nib(s[2 * k]) * 16 + nib(s[2 * k + 1]);
  };
  usize bytes = n / 2;
  for (usize k = 0; k < bytes;) {
    u32 b0 = byte_at(k);
    usize extra;
    u32 c, min;
    // `min` is the smallest value that needs this many bytes. It rejects overlong forms: C0 80
    // decodes to 0, below 0x80. A valid pair such as C3 B6 gives (3 << 6) | 0x36 = 0xF6.
    if (b0 < 0x80) {
      extra = 0, c = b0, min = 0;
    } else if ((b0 & 0xE0) == 0xC0) {
      extra = 1, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3, c = b0 & 0x07, min = 0x10000;
    } else {
      return false;
    }
    // Keeps byte_at() from reading past the digits when the last sequence is cut short.
    if (extra > bytes - k - 1)
      return false;
    for (usize e = 1; e <= extra; e++) {
      u32 b = byte_at(k + e);
      if ((b & 0xC0) != 0x80)
        return false;
      c = (c << 6) | (b & 0x3F);
    }
    if (c < min || !is_scalar(c))
      return false;
    k += 1 + extra;
    if (p != nullptr && !p->print_quoted_char(c, '"')) {
      out_ok = false;
      return true;
    }
  }
  return true;
}

bool Printer::print_const_str_literal() {
  Str digits;
  PARSE(hex_nibbles(digits));
  bool out_ok;
  // The whole text is checked before the opening quote is written, so an invalid literal yields
  // only the marker and not half a string. The second call below can then fail only through the
  // output.
  PARSE(utf8_from_hex(digits, nullptr, out_ok));
  if (out == nullptr)
    return true;
  OUT(write("\""));
  utf8_from_hex(digits, this, out_ok);
  OUT(out_ok);
  return write("\"");
}

bool Printer::print_const(bool in_value) {
  if (failed)
    return write("?");
  if (!enter())
    return deep();
  bool ok = true;
  char tag;
  if (!next(tag)) {
    leave();
    return invalid();
  }
  // Compound constants directly in generic arguments are braced.
  bool braces = !in_value && (tag == 'A' || tag == 'T' || tag == 'V' ||
                              tag == 'R' || tag == 'Q');
  if (braces)
    ok = write("{");
  switch (tag) {
  case 'p':
    ok = ok && write("_");
    break;
  case 'h':
  case 't':
  case 'm':
  case 'y':
  case 'o':
  case 'j':
    ok = ok && print_const_uint(tag);
    break;
  case 'a':
  case 's':
  case 'l':
  case 'x':
  case 'n':
  case 'i':
    // The sign is a separate "n" before the digits of the magnitude: "lna_" prints as "-10i32".
    if (ok && eat('n'))
      ok = write("-");
    ok = ok && print_const_uint(tag);
    break;
  case 'b':
  case 'c': {
    Str digits;
    u64 v;
    // More than 16 significant digits cannot be a bool or a char, so here they are invalid, not
    // printed in hexadecimal.
    if (!hex_nibbles(digits) || !hex_value(digits, v)) {
      ok = invalid();
      break;
    }
    if (tag == 'b') {
      if (v > 1)
        ok = invalid();
      else
        ok = write(v == 1 ? Str("true") : Str("false"));
    } else {
      if (!is_scalar(v))
        ok = invalid();
      else
        ok = write("'") && print_quoted_char(static_cast<u32>(v), '\'') &&
             write("'");
    }
    break;
  }
  case 'e':
    ok = ok && write("*") && print_const_str_literal();
    break;
  case 'R':
  case 'Q':
    if (tag == 'R' && eat('e')) {
      ok = ok && print_const_str_literal();
      break;
    }
    ok = ok && write(tag == 'R' ? Str("&") : Str("&mut ")) && print_const(true);
    break;
  case 'A':
  case 'T': {
    usize k = 0;
    ok = ok && write(tag == 'A' ? Str("[") : Str("("));
    for (; ok && !failed && !eat('E'); k++) {
      if (k != 0)
        ok = write(", ");
      if (ok)
        ok = print_const(true);
    }
    if (ok && tag == 'T' && k == 1)
      ok = write(",");
    if (ok)
      ok = write(tag == 'A' ? Str("]") : Str(")"));
    break;
  }
  // A path followed by the kind of its fields: "U" has none, "T" prints them as "(a, b)" and "S"
  // as " { x: a, y: b }".
  case 'V': {
    ok = ok && print_path(true);
    if (!ok || failed)
      break;
    char kind;
    if (!next(kind)) {
      ok = invalid();
      break;
    }
    if (kind == 'U')
      break;
    if (kind != 'T' && kind != 'S') {
      ok = invalid();
      break;
    }
    ok = write(kind == 'T' ? Str("(") : Str(" { "));
    for (usize k = 0; ok && !failed && !eat('E'); k++) {
      if (k != 0)
        ok = write(", ");
      if (ok && kind == 'S') {
        u64 dis;
        Str a, pu;
        bool is_puny;
        // A field's disambiguator is read only to get past it.
        if (!opt_integer_62('s', dis) || !ident(a, pu, is_puny)) {
          ok = invalid();
          break;
        }
        ok = print_ident(a, pu, is_puny) && write(": ");
      }
      if (ok)
        ok = print_const(true);
    }
    if (ok)
      ok = write(kind == 'T' ? Str(")") : Str(" }"));
    break;
  }
  case 'B':
    ok = follow_backref([&] { return print_const(in_value); });
    break;
  default:
    ok = invalid();
  }
  if (ok && braces)
    ok = write("}");
  leave();
  return ok;
}

bool parse(Str name, Str &inner, Str &suffix) {
  const char *p = name.as_ptr();
  usize n = name.len();
  usize start;
  if (n >= 2 && p[0] == '_' && p[1] == 'R')
    start = 2;
  else if (n >= 1 && p[0] == 'R')
    start = 1;
  else if (n >= 3 && p[0] == '_' && p[1] == '_' && p[2] == 'R')
    start = 3;
  else
    return false;
  // Path tags are uppercase letters, so this cheaply turns away ordinary names that happen to
  // begin with "R".
  if (start >= n || !is_upper(p[start]))
    return false;
  for (usize i = start; i < n; i++)
    if (static_cast<unsigned char>(p[i]) >= 0x80)
      return false;
  Printer pr{p + start, n - start, 0, 0, 0, nullptr, false, false};
  // The result can be ignored: without output no write fails, and bad syntax shows in `failed`.
  pr.print_path(true);
  // A second path may follow the main one. It is validated so that the suffix begins behind it,
  // but display() does not print it.
  if (!pr.failed && is_upper(pr.peek()))
    pr.print_path(false);
  // Runs to the end of the name, including the second path and the suffix; display() stops by
  // itself after the first path.
  inner = Str(p + start, n - start);
  // Too deep to check is still a name of this scheme: it prints up to the
  // limit and the marker, and the rest of the text is taken as its own.
  if (pr.failed) {
    if (!pr.too_deep)
      return false;
    suffix = Str(p + n, 0);
    return true;
  }
  suffix = Str(p + start + pr.pos, n - start - pr.pos);
  return true;
}

fmt::Result display(Str inner, fmt::Formatter &f) {
  Printer pr{inner.as_ptr(), inner.len(), 0, 0, 0, &f, false, false};
  // Bad syntax met here is already marked in the text, so false means that the formatter failed.
  if (!pr.print_path(true))
    return Err(fmt::Error{});
  return Ok();
}

} // namespace velk::core::demangle::v0
