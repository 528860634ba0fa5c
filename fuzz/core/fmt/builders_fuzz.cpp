// Differential fuzzing of the debug builders: nested values (structs of
// tuples of lists of sets and maps of strings and integers) built from the
// input, rendered compact and pretty by the builders, and compared with a
// small reference renderer written from the builders' rules.
//
// Input: a byte stream read as a pre-order description of one value. Each
// node takes a kind byte (low 3 bits: integer, string, struct, tuple, list,
// set, map; bit 3: finish non-exhaustively; bits 4-7: child count), then its
// payload: a name byte for structs and tuples, two bytes for an integer, a
// length and letters for a string. Depth and width are bounded; missing
// bytes read as zero.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/src/fmt/builders.h"
#include "core/src/fmt/format_args.h"
#include "tests/support/fmt_sink.h"

namespace {

namespace fmt = velk::core::fmt;

enum class Kind { Int, Text, Struct, Tuple, List, Set, Map };

struct Node {
  Kind kind = Kind::Int;
  bool non_exhaustive = false;
  int value = 0;
  std::string text; // a string leaf's bytes, or a struct's or tuple's name
  std::vector<std::string> field_names;
  std::vector<Node> children; // a map's keys and values alternate
};

struct Reader {
  const uint8_t *data;
  size_t size;
  size_t at = 0;
  uint8_t next() { return at < size ? data[at++] : 0; }
};

// The letters of strings and names, with the characters that escape, a
// printable non-ASCII letter and a combining mark.
const char *const PIECES[] = {"a",  "b",  "z", " ",        "\"",       "\\",
                              "\n", "\t", "'", "\xC3\xA9", "\xCC\x81", "~"};
const char *const ESCAPED[] = {"a",    "b",        "z",        " ",
                               "\\\"", "\\\\",     "\\n",      "\\t",
                               "'",    "\xC3\xA9", "\\u{301}", "~"};
constexpr size_t PIECE_COUNT = sizeof(PIECES) / sizeof(PIECES[0]);
const char *const NAMES[] = {"", "S", "Point", "T"};

constexpr int MAX_DEPTH = 4;
constexpr size_t MAX_CHILDREN = 4;

Node read_node(Reader &r, int depth) {
  Node n;
  uint8_t k = r.next();
  int kind = k & 7;
  if (kind > 6 || depth >= MAX_DEPTH)
    kind = kind % 2;
  n.kind = static_cast<Kind>(kind);
  n.non_exhaustive = (k & 8) != 0;
  size_t count = (k >> 4) % (MAX_CHILDREN + 1);
  switch (n.kind) {
  case Kind::Int:
    n.value = static_cast<int16_t>(r.next() | (r.next() << 8));
    return n;
  case Kind::Text: {
    size_t len = r.next() % 6;
    for (size_t i = 0; i < len; ++i)
      n.text += PIECES[r.next() % PIECE_COUNT];
    return n;
  }
  case Kind::Struct:
  case Kind::Tuple:
    n.text = NAMES[r.next() % 4];
    if (n.kind == Kind::Struct && n.text.empty())
      n.text = "U";
    break;
  default:
    break;
  }
  for (size_t i = 0; i < count; ++i) {
    if (n.kind == Kind::Struct)
      n.field_names.push_back(std::string(1, static_cast<char>('a' + i)));
    n.children.push_back(read_node(r, depth + 1));
    if (n.kind == Kind::Map)
      n.children.push_back(read_node(r, depth + 1));
  }
  return n;
}

// The reference.

std::string escape(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    for (size_t p = 0; p < PIECE_COUNT; ++p) {
      std::string piece = PIECES[p];
      if (s.compare(i, piece.size(), piece) == 0) {
        out += ESCAPED[p];
        i += piece.size();
        break;
      }
    }
  }
  return out;
}

// Four spaces before every line of s (a line ends after a newline).
std::string indent(const std::string &s) {
  std::string out;
  bool at_start = true;
  for (char c : s) {
    if (at_start)
      out += "    ";
    out += c;
    at_start = c == '\n';
  }
  return out;
}

std::string render_ref(const Node &n, bool pretty);

std::string leaf(const Node &n) {
  if (n.kind == Kind::Int)
    return std::to_string(n.value);
  return "\"" + escape(n.text) + "\"";
}

std::string items_compact(const Node &n) {
  std::string out;
  size_t step = n.kind == Kind::Map ? 2 : 1;
  for (size_t i = 0; i < n.children.size(); i += step) {
    if (i != 0)
      out += ", ";
    if (n.kind == Kind::Struct)
      out += n.field_names[i] + ": ";
    out += render_ref(n.children[i], false);
    if (n.kind == Kind::Map)
      out += ": " + render_ref(n.children[i + 1], false);
  }
  return out;
}

std::string items_pretty(const Node &n) {
  std::string out;
  size_t step = n.kind == Kind::Map ? 2 : 1;
  for (size_t i = 0; i < n.children.size(); i += step) {
    std::string item;
    if (n.kind == Kind::Struct)
      item = n.field_names[i] + ": ";
    item += render_ref(n.children[i], true);
    if (n.kind == Kind::Map)
      item += ": " + render_ref(n.children[i + 1], true);
    out += indent(item + ",\n");
  }
  if (n.non_exhaustive)
    out += indent("..\n");
  return out;
}

std::string render_ref(const Node &n, bool pretty) {
  bool empty = n.children.empty();
  std::string open, close;
  switch (n.kind) {
  case Kind::Int:
  case Kind::Text:
    return leaf(n);
  case Kind::Struct:
    if (empty)
      return n.text + (n.non_exhaustive ? " { .. }" : "");
    if (pretty)
      return n.text + " {\n" + items_pretty(n) + "}";
    return n.text + " { " + items_compact(n) +
           (n.non_exhaustive ? ", .. }" : " }");
  case Kind::Tuple:
    if (empty)
      return n.text + (n.non_exhaustive ? "(..)" : "");
    if (pretty)
      return n.text + "(\n" + items_pretty(n) + ")";
    if (n.non_exhaustive)
      return n.text + "(" + items_compact(n) + ", ..)";
    return n.text + "(" + items_compact(n) +
           (n.children.size() == 1 && n.text.empty() ? ",)" : ")");
  case Kind::List:
    open = "[";
    close = "]";
    break;
  case Kind::Set:
  case Kind::Map:
    open = "{";
    close = "}";
    break;
  }
  if (empty)
    return open + (n.non_exhaustive ? ".." : "") + close;
  if (pretty)
    return open + "\n" + items_pretty(n) + close;
  return open + items_compact(n) + (n.non_exhaustive ? ", .." : "") + close;
}

} // namespace

// The library's rendering, through the builders.
template <> struct velk::core::fmt::Debug<Node> {
  static Result fmt(const Node &n, Formatter &f) {
    velk::Str name(n.text.data(), n.text.size());
    switch (n.kind) {
    case Kind::Int:
      return Debug<int>::fmt(n.value, f);
    case Kind::Text:
      return Debug<velk::Str>::fmt(
          velk::Str::from_utf8_unchecked(velk::Slice<const uint8_t>(
              reinterpret_cast<const uint8_t *>(n.text.data()), n.text.size())),
          f);
    case Kind::Struct: {
      DebugStruct b = f.debug_struct(name);
      for (size_t i = 0; i < n.children.size(); ++i)
        b.field(velk::Str(n.field_names[i].data(), n.field_names[i].size()),
                n.children[i]);
      return n.non_exhaustive ? b.finish_non_exhaustive() : b.finish();
    }
    case Kind::Tuple: {
      DebugTuple b = f.debug_tuple(name);
      for (const Node &c : n.children)
        b.field(c);
      return n.non_exhaustive ? b.finish_non_exhaustive() : b.finish();
    }
    case Kind::List: {
      DebugList b = f.debug_list();
      b.entries(n.children);
      return n.non_exhaustive ? b.finish_non_exhaustive() : b.finish();
    }
    case Kind::Set: {
      DebugSet b = f.debug_set();
      b.entries(n.children);
      return n.non_exhaustive ? b.finish_non_exhaustive() : b.finish();
    }
    case Kind::Map: {
      DebugMap b = f.debug_map();
      for (size_t i = 0; i < n.children.size(); i += 2)
        b.key(n.children[i]).value(n.children[i + 1]);
      return n.non_exhaustive ? b.finish_non_exhaustive() : b.finish();
    }
    }
    return velk::Err(Error{});
  }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Reader r{data, size};
  Node root = read_node(r, 0);
  for (bool pretty : {false, true}) {
    velk_test::StringSink sink;
    fmt::FormattingOptions o;
    o.alternate(pretty);
    fmt::Formatter f(fmt::Write::from(sink), o);
    if (fmt::Debug<Node>::fmt(root, f).is_err())
      __builtin_trap();
    if (sink.out != render_ref(root, pretty))
      __builtin_trap();
  }
  return 0;
}
