// The debug builders: compact and alternate forms, the indenting writer, the
// one-call forms, and the first-error rule over a sink that fails.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "core/src/fmt/builders.h"
#include "core/src/fmt/format_args.h"
#include "tests/core/fmt/sinks.h"
#include "tests/support/child_process.h"

namespace {

namespace fmt = velk::core::fmt;
using fmt_test::FailingSink;
using fmt_test::RecordingSink;
using fmt_test::StringSink;
using velk::Str;

using Build = std::function<fmt::Result(fmt::Formatter &)>;

// Everything but the alternate flag keeps its default, so the flag alone separates the compact
// from the pretty form.
fmt::FormattingOptions alternate(bool on) {
  fmt::FormattingOptions o;
  o.alternate(on);
  return o;
}

// Takes any sink type and hands back the builder's result unchecked, so the same path serves
// renderings that should succeed and those that should fail.
template <class W> fmt::Result run(W &sink, const Build &build, bool pretty) {
  fmt::Formatter f(fmt::Write::from(sink), alternate(pretty));
  return build(f);
}

// EXPECT is used because a fatal assertion can only return from a void function. On an error the
// text written so far is still returned.
std::string render(const Build &build, bool pretty) {
  StringSink sink;
  EXPECT_TRUE(run(sink, build, pretty).is_ok());
  return sink.out;
}

// A value whose debug form spans lines, to show that indentation reaches
// inside it.
struct TwoLines {};
// A value whose debug form fails without writing.
struct Refuses {};
// A point rendered through the builder, for nesting.
struct Point {
  // An aggregate, so the cases can write Point{1, 2} in place.
  int x, y;
};

} // namespace

// A specialisation must be declared in a namespace that encloses its template, so the unnamed
// namespace closes before these and opens again after them. They also have to come before the
// first rendering that would instantiate them.
template <> struct velk::core::fmt::Debug<TwoLines> {
  static Result fmt(const TwoLines &, Formatter &f) {
    return f.write_str("first\nsecond");
  }
};
template <> struct velk::core::fmt::Debug<Refuses> {
  // Since nothing is written, the sink's text ends exactly where the value would have begun.
  static Result fmt(const Refuses &, Formatter &) { return velk::Err(Error{}); }
};
template <> struct velk::core::fmt::Debug<Point> {
  static Result fmt(const Point &p, Formatter &f) {
    // The fields are written through the formatter passed in, so its options, such as the
    // alternate flag, apply to x and y too.
    return f.debug_struct("Point").field("x", p.x).field("y", p.y).finish();
  }
};

namespace {

struct FormCase {
  const char *name;
  Build build;
  const char *compact;
  const char *pretty;
};

// In the pretty form each item has its own line and a trailing comma, while the closing .. gets no
// comma. Without items both forms are the same and stay on one line.
const FormCase FORM_CASES[] = {
    {"struct",
     [](fmt::Formatter &f) {
       return f.debug_struct("Foo").field("a", 1).field("b", "x").finish();
     },
     "Foo { a: 1, b: \"x\" }", "Foo {\n    a: 1,\n    b: \"x\",\n}"},
    {"struct without fields",
     [](fmt::Formatter &f) { return f.debug_struct("Foo").finish(); }, "Foo",
     "Foo"},
    {"struct non-exhaustive without fields",
     [](fmt::Formatter &f) {
       // The braces appear only to hold the marker; the plain finish without fields writes just
       // the name.
       return f.debug_struct("Foo").finish_non_exhaustive();
     },
     "Foo { .. }", "Foo { .. }"},
    {"struct non-exhaustive with fields",
     [](fmt::Formatter &f) {
       return f.debug_struct("Foo").field("a", 1).finish_non_exhaustive();
     },
     "Foo { a: 1, .. }", "Foo {\n    a: 1,\n    ..\n}"},
    {"unnamed one-element tuple",
     [](fmt::Formatter &f) { return f.debug_tuple("").field(5).finish(); },
     "(5,)", "(\n    5,\n)"},
    {"named one-field tuple",
     [](fmt::Formatter &f) { return f.debug_tuple("Some").field(5).finish(); },
     "Some(5)", "Some(\n    5,\n)"},
    {"unnamed pair",
     [](fmt::Formatter &f) {
       // Two fields need no trailing comma in the compact form; only an unnamed tuple of one gets
       // it, as in (5,), to tell it from a parenthesised value.
       return f.debug_tuple("").field(1).field("b").finish();
     },
     "(1, \"b\")", "(\n    1,\n    \"b\",\n)"},
    {"unit-like tuple",
     [](fmt::Formatter &f) { return f.debug_tuple("None").finish(); }, "None",
     "None"},
    {"empty unnamed tuple",
     [](fmt::Formatter &f) { return f.debug_tuple("").finish(); }, "", ""},
    {"tuple non-exhaustive without fields",
     [](fmt::Formatter &f) {
       return f.debug_tuple("T").finish_non_exhaustive();
     },
     "T(..)", "T(..)"},
    {"unnamed tuple non-exhaustive with one field",
     [](fmt::Formatter &f) {
       // The marker already shows that this is a tuple, so the comma for a single unnamed field is
       // not doubled.
       return f.debug_tuple("").field(1).finish_non_exhaustive();
     },
     "(1, ..)", "(\n    1,\n    ..\n)"},
    {"empty list", [](fmt::Formatter &f) { return f.debug_list().finish(); },
     "[]", "[]"},
    {"list",
     [](fmt::Formatter &f) {
       return f.debug_list().entry(1).entry(2).finish();
     },
     "[1, 2]", "[\n    1,\n    2,\n]"},
    {"list from a sequence",
     [](fmt::Formatter &f) {
       // A local array is enough, since finish has written every entry before the closure returns.
       const int items[] = {3, 4, 5};
       return f.debug_list().entries(items).finish();
     },
     "[3, 4, 5]", "[\n    3,\n    4,\n    5,\n]"},
    {"list non-exhaustive without entries",
     [](fmt::Formatter &f) { return f.debug_list().finish_non_exhaustive(); },
     "[..]", "[..]"},
    {"list non-exhaustive with entries",
     [](fmt::Formatter &f) {
       return f.debug_list().entry(1).finish_non_exhaustive();
     },
     "[1, ..]", "[\n    1,\n    ..\n]"},
    {"empty set", [](fmt::Formatter &f) { return f.debug_set().finish(); },
     "{}", "{}"},
    {"set",
     [](fmt::Formatter &f) {
       return f.debug_set().entry("a").entry(velk::Char(U'b')).finish();
     },
     "{\"a\", 'b'}", "{\n    \"a\",\n    'b',\n}"},
    {"set non-exhaustive",
     [](fmt::Formatter &f) {
       return f.debug_set().entry(1).finish_non_exhaustive();
     },
     "{1, ..}", "{\n    1,\n    ..\n}"},
    {"set non-exhaustive without entries",
     [](fmt::Formatter &f) { return f.debug_set().finish_non_exhaustive(); },
     "{..}", "{..}"},
    {"empty map", [](fmt::Formatter &f) { return f.debug_map().finish(); },
     "{}", "{}"},
    {"map",
     [](fmt::Formatter &f) { return f.debug_map().entry(1, "a").finish(); },
     "{1: \"a\"}", "{\n    1: \"a\",\n}"},
    {"map with key and value split",
     [](fmt::Formatter &f) {
       // Writing a pair in two halves gives the same layout as entry does. Each key needs its
       // value before the next key or the finish.
       return f.debug_map().key(1).value("a").key(2).value("b").finish();
     },
     "{1: \"a\", 2: \"b\"}", "{\n    1: \"a\",\n    2: \"b\",\n}"},
    {"map from pairs",
     [](fmt::Formatter &f) {
       // Each pair's first member is the key and its second the value.
       const std::pair<int, velk::Char> items[] = {{1, velk::Char(U'x')},
                                                   {2, velk::Char(U'y')}};
       return f.debug_map().entries(items).finish();
     },
     "{1: 'x', 2: 'y'}", "{\n    1: 'x',\n    2: 'y',\n}"},
    {"map non-exhaustive",
     [](fmt::Formatter &f) {
       return f.debug_map().entry(1, 2).finish_non_exhaustive();
     },
     "{1: 2, ..}", "{\n    1: 2,\n    ..\n}"},
    {"map non-exhaustive without entries",
     [](fmt::Formatter &f) { return f.debug_map().finish_non_exhaustive(); },
     "{..}", "{..}"},
    {"multi-line value",
     [](fmt::Formatter &f) {
       // The compact form passes the value's newline through untouched. The pretty form indents
       // the second line as well and puts the comma after the whole value, not after its first
       // line.
       return f.debug_struct("S").field("t", TwoLines{}).finish();
     },
     "S { t: first\nsecond }", "S {\n    t: first\n    second,\n}"},
    {"multi-line map key and value",
     [](fmt::Formatter &f) {
       // The colon follows the key's last line, and the value's first line carries on from there
       // without a new indent.
       return f.debug_map().entry(TwoLines{}, TwoLines{}).finish();
     },
     "{first\nsecond: first\nsecond}",
     "{\n    first\n    second: first\n    second,\n}"},
    {"field named by an empty string",
     [](fmt::Formatter &f) {
       // An empty name does not drop the field's punctuation, unlike the empty tuple name, which
       // just leaves the name out.
       return f.debug_struct("S").field("", 1).finish();
     },
     "S { : 1 }", "S {\n    : 1,\n}"},
};

TEST(DebugBuilders, RenderCompactAndPrettyForms) {
  for (const FormCase &c : FORM_CASES) {
    SCOPED_TRACE(c.name);
    // Each form gets a fresh sink and formatter, so the pretty run cannot depend on the compact
    // one before it.
    EXPECT_EQ(render(c.build, false), c.compact);
    EXPECT_EQ(render(c.build, true), c.pretty);
  }
}

// Three levels: a struct holding a list of tuples, one of which holds a map
// of points.
fmt::Result nested(fmt::Formatter &f) {
  // These closures nest by reference: list uses tuple, and tuple uses map. All are locals that
  // live until the last finish returns, by which time the whole text is written, so none may be
  // returned or kept for later.
  auto map_of_points = [](fmt::Formatter &g) {
    return g.debug_map().entry("p", Point{1, 2}).finish();
  };
  auto map = fmt::DebugValue::from_fn(map_of_points);
  auto tuple = [&map](fmt::Formatter &h) {
    return h.debug_tuple("T").field(7).field_with(map).finish();
  };
  auto list = [&tuple](fmt::Formatter &g) {
    return g.debug_list()
        .entry_with(fmt::DebugValue::from_fn(tuple))
        .entry(Point{3, 4})
        .finish();
  };
  return f.debug_struct("Outer")
      .field_with("items", fmt::DebugValue::from_fn(list))
      .finish();
}

TEST(DebugBuilders, NestIndentingFourSpacesPerLevel) {
  EXPECT_EQ(render(nested, false),
            "Outer { items: [T(7, {\"p\": Point { x: 1, y: 2 }}), "
            "Point { x: 3, y: 4 }] }");
  // Each level adds its own four spaces to what the levels inside it write. x: 1 lies within the
  // struct, the list, the tuple, the map and the point, so it is indented by 5 * 4 = 20.
  EXPECT_EQ(render(nested, true), "Outer {\n"
                                  "    items: [\n"
                                  "        T(\n"
                                  "            7,\n"
                                  "            {\n"
                                  "                \"p\": Point {\n"
                                  "                    x: 1,\n"
                                  "                    y: 2,\n"
                                  "                },\n"
                                  "            },\n"
                                  "        ),\n"
                                  "        Point {\n"
                                  "            x: 3,\n"
                                  "            y: 4,\n"
                                  "        },\n"
                                  "    ],\n"
                                  "}");
}

TEST(DebugBuilders, NestedValuesKeepTheOuterOptions) {
  // A debug-hex flag on the outer placeholder reaches the fields, in both
  // forms.
  auto build = [](fmt::Formatter &f) {
    return f.debug_tuple("H").field(255).finish();
  };
  StringSink compact;
  fmt::FormattingOptions o;
  // Hex is switched on without the alternate flag, so 255 comes out as ff, with no 0x and on one
  // line.
  o.debug_lower_hex(true);
  fmt::Formatter f(fmt::Write::from(compact), o);
  ASSERT_TRUE(build(f).is_ok());
  EXPECT_EQ(compact.out, "H(ff)");
  // Here # does two jobs at once: it spreads the struct over lines and gives each number its 0x
  // prefix, so 10 becomes 0xa.
  EXPECT_EQ(velk_test::try_render<"{:#x?}">(Point{10, 11}),
            "Point {\n    x: 0xa,\n    y: 0xb,\n}");
  EXPECT_EQ(velk_test::try_render<"{:?}">(Point{-1, 2}),
            "Point { x: -1, y: 2 }");
}

// The one-call forms against the builder fed field by field.
TEST(DebugBuilders, OneCallFormsMatchTheBuilders) {
  // There is no expected text here: the chained builder is the reference, and its own output is
  // pinned by the form table above.
  struct OneCall {
    const char *name;
    Build one_call;
    Build builder;
  };
  const OneCall cases[] = {
      {"struct 1",
       [](fmt::Formatter &f) {
         return f.debug_struct_field1_finish("S", "a", 1);
       },
       [](fmt::Formatter &f) {
         return f.debug_struct("S").field("a", 1).finish();
       }},
      {"struct 2",
       [](fmt::Formatter &f) {
         // Names and values alternate in the argument list, and values of different types can be
         // mixed.
         return f.debug_struct_field2_finish("S", "a", 1, "b", "two");
       },
       [](fmt::Formatter &f) {
         return f.debug_struct("S").field("a", 1).field("b", "two").finish();
       }},
      {"struct 3",
       [](fmt::Formatter &f) {
         // The last value is a struct itself, so the pretty run also checks that a one-call form
         // indents what is nested in it.
         return f.debug_struct_field3_finish("S", "a", 1, "b", velk::Char(U'b'),
                                             "c", Point{1, 2});
       },
       [](fmt::Formatter &f) {
         return f.debug_struct("S")
             .field("a", 1)
             .field("b", velk::Char(U'b'))
             .field("c", Point{1, 2})
             .finish();
       }},
      {"struct 4",
       [](fmt::Formatter &f) {
         return f.debug_struct_field4_finish("S", "a", 1, "b", 2, "c", 3, "d",
                                             4);
       },
       [](fmt::Formatter &f) {
         return f.debug_struct("S")
             .field("a", 1)
             .field("b", 2)
             .field("c", 3)
             .field("d", 4)
             .finish();
       }},
      {"struct 5",
       [](fmt::Formatter &f) {
         // The value that spans lines comes last, where its second line still needs the indent and
         // the trailing comma.
         return f.debug_struct_field5_finish("S", "a", 1, "b", 2, "c", 3, "d",
                                             4, "e", TwoLines{});
       },
       [](fmt::Formatter &f) {
         return f.debug_struct("S")
             .field("a", 1)
             .field("b", 2)
             .field("c", 3)
             .field("d", 4)
             .field("e", TwoLines{})
             .finish();
       }},
      {"struct, no fields",
       [](fmt::Formatter &f) {
         // The two lists must have the same length. Both are empty here, so only the name is
         // written.
         return f.debug_struct_fields_finish("S", {}, {});
       },
       [](fmt::Formatter &f) { return f.debug_struct("S").finish(); }},
      {"tuple 1",
       [](fmt::Formatter &f) { return f.debug_tuple_field1_finish("", 1); },
       [](fmt::Formatter &f) { return f.debug_tuple("").field(1).finish(); }},
      {"tuple 2",
       [](fmt::Formatter &f) {
         return f.debug_tuple_field2_finish("T", 1, "x");
       },
       [](fmt::Formatter &f) {
         return f.debug_tuple("T").field(1).field("x").finish();
       }},
      {"tuple 3",
       [](fmt::Formatter &f) {
         return f.debug_tuple_field3_finish("T", 1, 2, 3);
       },
       [](fmt::Formatter &f) {
         return f.debug_tuple("T").field(1).field(2).field(3).finish();
       }},
      {"tuple 4",
       [](fmt::Formatter &f) {
         return f.debug_tuple_field4_finish("T", 1, 2, 3, 4);
       },
       [](fmt::Formatter &f) {
         return f.debug_tuple("T").field(1).field(2).field(3).field(4).finish();
       }},
      {"tuple 5",
       [](fmt::Formatter &f) {
         // The name is empty but there are five fields, so the comma for a lone field must not
         // appear.
         return f.debug_tuple_field5_finish("", 1, 2, 3, 4, Point{5, 6});
       },
       [](fmt::Formatter &f) {
         return f.debug_tuple("")
             .field(1)
             .field(2)
             .field(3)
             .field(4)
             .field(Point{5, 6})
             .finish();
       }},
      {"tuple, no fields",
       [](fmt::Formatter &f) { return f.debug_tuple_fields_finish("U", {}); },
       [](fmt::Formatter &f) { return f.debug_tuple("U").finish(); }},
  };
  for (const OneCall &c : cases) {
    SCOPED_TRACE(c.name);
    for (bool pretty : {false, true}) {
      // Recording sinks keep the separate writes, so the two forms must send the same pieces in
      // the same order; equal joined text would not be enough.
      RecordingSink a, b;
      ASSERT_TRUE(run(a, c.one_call, pretty).is_ok());
      ASSERT_TRUE(run(b, c.builder, pretty).is_ok());
      EXPECT_EQ(a.calls, b.calls) << "pretty " << pretty;
    }
  }
}

TEST(PadAdapter, IndentsEveryLineAndCarriesTheLineState) {
  // One step is one call on the adapter, so a case can split a line over several writes and mix
  // the two kinds of call.
  struct Step {
    bool as_char;
    const char *text;
  };
  struct PadCase {
    std::vector<Step> steps;
    const char *out;
    bool ends_on_newline;
  };
  // Blank lines are indented too: "\n\n" becomes two lines of four spaces each.
  const PadCase cases[] = {
      {{{false, "a"}}, "    a", false},
      {{{false, "a\n"}}, "    a\n", true},
      {{{false, "a\nb"}}, "    a\n    b", false},
      {{{false, "\n\n"}}, "    \n    \n", true},
      // An empty write leaves the state: no indent appears for it.
      {{{false, ""}, {false, ""}}, "", true},
      // A line continued across writes is indented once.
      {{{false, "ab"}, {false, "c\nd"}, {false, "e\n"}},
       "    abc\n    de\n",
       true},
      {{{true, "x"}, {true, "\n"}, {true, "y"}}, "    x\n    y", false},
      {{{false, "a\n"}, {true, "\n"}, {false, "b"}},
       "    a\n    \n    b",
       false},
  };
  for (const PadCase &c : cases) {
    SCOPED_TRACE(c.out);
    StringSink sink;
    // True means the next character starts a line and so gets the indent first. The flag lives
    // outside the adapter, which updates it through the pointer, so it must outlive pad.
    bool state = true;
    fmt::PadAdapter pad(fmt::Write::from(sink), &state);
    for (const Step &s : c.steps) {
      // A character step uses only the first byte of its text. The cast to uint8_t keeps a
      // negative char from widening into a huge value, and the texts are ASCII, so the Option
      // always holds a character.
      if (s.as_char)
        ASSERT_TRUE(pad.write_char(*velk::core::char_::from_u32(
                                       static_cast<uint8_t>(s.text[0])))
                        .is_ok());
      else
        ASSERT_TRUE(pad.write_str(Str(s.text, std::strlen(s.text))).is_ok());
    }
    EXPECT_EQ(sink.out, c.out);
    // Take "ab", "c\nd", "e\n": after ab the flag is false, so c gets no indent; the newline sets
    // it and d is indented; e carries on that line, and the last newline leaves the flag true.
    EXPECT_EQ(state, c.ends_on_newline);
  }
}

// Every write a rendering makes, in order.
std::vector<std::string> writes_of(const Build &build, bool pretty) {
  // Keeps the writes apart, so the caller can count them and cut the output between any two.
  RecordingSink sink;
  EXPECT_TRUE(run(sink, build, pretty).is_ok());
  return sink.calls;
}

// A rendering that uses every builder and both finishing steps.
fmt::Result everything(fmt::Formatter &f) {
  // This set ends up inside the map inside the struct, so in the pretty form the lines of TwoLines
  // pass through several levels of indent.
  auto set = [](fmt::Formatter &h) {
    return h.debug_set().entry(1).entry(TwoLines{}).finish();
  };
  auto map = [&set](fmt::Formatter &g) {
    // Uses both ways to add a pair, split into key and value and as one entry, before the
    // non-exhaustive finish.
    return g.debug_map()
        .key("k")
        .value(fmt::DebugValue::from_fn(set))
        .entry(2, velk::Char(U'q'))
        .finish_non_exhaustive();
  };
  // An unnamed tuple with one field, so the compact run includes the extra comma among the writes
  // that can fail.
  auto tuple = [](fmt::Formatter &g) {
    return g.debug_tuple("").field("t").finish();
  };
  auto list = [](fmt::Formatter &g) {
    return g.debug_list().entry(3).finish_non_exhaustive();
  };
  // The nested values come in both through field_with and through field, which takes the same kind
  // of wrapper.
  return f.debug_struct("S")
      .field("a", Point{1, 2})
      .field_with("b", fmt::DebugValue::from_fn(map))
      .field("c", fmt::DebugValue::from_fn(tuple))
      .field("d", fmt::DebugValue::from_fn(list))
      .finish_non_exhaustive();
}

// With the sink failing at write n, for every n up to the whole output: the
// error comes back, the text is exactly the first n writes, and no write is
// offered after the failed one.
TEST(DebugBuilders, StopAtTheFirstSinkError) {
  for (bool pretty : {false, true}) {
    // A run that does not fail supplies the reference: how many writes there are and what each one
    // holds.
    std::vector<std::string> full = writes_of(everything, pretty);
    // A floor on the number of writes, so that the sweep cannot pass by having next to nothing to
    // interrupt.
    ASSERT_GT(full.size(), 20u);
    // At the start of round n this holds the text of the first n writes. A recorded call has two
    // characters ahead of its text, which substr(2) drops before the text is added.
    std::string prefix;
    // The bound is inclusive: the last round allows every write, and so checks that the sink's
    // limit does no harm when it is never reached.
    for (size_t n = 0; n <= full.size(); ++n) {
      SCOPED_TRACE(testing::Message() << "pretty " << pretty << ", n " << n);
      FailingSink sink(n);
      fmt::Result r = run(sink, everything, pretty);
      EXPECT_EQ(sink.out, prefix);
      if (n < full.size()) {
        EXPECT_TRUE(r.is_err());
        // The n accepted writes plus the one refused. A higher count would mean that a builder
        // went on writing after the error.
        EXPECT_EQ(sink.calls, n + 1);
        // Each write is one string; a char write becomes one string too.
        prefix += full[n].substr(2);
      } else {
        EXPECT_TRUE(r.is_ok());
        EXPECT_EQ(sink.calls, n);
      }
    }
  }
}

TEST(DebugBuilders, KeepAnErrorFromANestedValue) {
  // The written text shows how far the builder got before the refusal, and that later calls in the
  // chain added nothing.
  struct ErrCase {
    const char *name;
    Build build;
    const char *written;
  };
  const ErrCase cases[] = {
      {"struct",
       [](fmt::Formatter &f) {
         // The name and colon go out before the value is asked to format itself. After it refuses,
         // neither field b nor the marker is written.
         return f.debug_struct("S")
             .field("a", Refuses{})
             .field("b", 1)
             .finish_non_exhaustive();
       },
       "S { a: "},
      {"tuple",
       [](fmt::Formatter &f) {
         return f.debug_tuple("").field(Refuses{}).field(1).finish();
       },
       "("},
      {"list",
       [](fmt::Formatter &f) {
         // The separator is written ahead of the entry it introduces, so ", " is already out when
         // the second entry fails.
         return f.debug_list().entry(0).entry(Refuses{}).entry(1).finish();
       },
       "[0, "},
      {"set",
       [](fmt::Formatter &f) {
         return f.debug_set().entry(Refuses{}).finish_non_exhaustive();
       },
       "{"},
      // After the error the entry is left half made; the misuse checks are
      // off, so neither the lone key nor the finish panics.
      {"map key",
       [](fmt::Formatter &f) {
         // The brace is written before the first key, so it remains although no entry was
         // completed.
         return f.debug_map().key(Refuses{}).value(1).key(2).finish();
       },
       "{"},
      {"map value",
       [](fmt::Formatter &f) {
         // The second value has no key of its own, which would be a misuse panic had the first
         // value succeeded.
         return f.debug_map().key(1).value(Refuses{}).value(2).finish();
       },
       "{1: "},
  };
  for (const ErrCase &c : cases) {
    SCOPED_TRACE(c.name);
    StringSink sink;
    // Only the compact form is run here; the sweep over failing writes covers both.
    EXPECT_TRUE(run(sink, c.build, false).is_err());
    EXPECT_EQ(sink.out, c.written);
  }
}

// Misuse of a map, and one-call struct fields of unequal lengths, panic at
// the caller's line with a fixed message.
TEST(DebugBuilders, PanicOnMisuse) {
  // The scenario is passed to the child program as its only argument and picks the misuse to
  // commit.
  struct MisuseCase {
    const char *scenario;
    const char *message;
  };
  // value_first and value_twice share a message because a completed pair leaves the map waiting
  // for a key again, just as at the start.
  const MisuseCase cases[] = {
      {"key_after_key", "attempted to begin a new map entry without "
                        "completing the previous one"},
      {"value_first", "attempted to format a map value before its key"},
      {"value_twice", "attempted to format a map value before its key"},
      {"finish_partial", "attempted to finish a map with a partial entry"},
      {"finish_non_exhaustive_partial",
       "attempted to finish a map with a partial entry"},
      {"fields_length_mismatch",
       "assertion `left == right` failed\n  left: 2\n right: 1"},
  };
  for (const MisuseCase &c : cases) {
    SCOPED_TRACE(c.scenario);
    // Each scenario needs its own process, since the panic ends in SIGABRT and would take the test
    // program down with it.
    velk_test::ChildOptions options;
    options.args = {c.scenario};
    velk_test::ChildResult r =
        velk_test::run_child("core_fmt_debug_misuse", options);
    EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
    // The map's panics name the child's line; the length assertion is the
    // library's own.
    std::regex report(std::string("panicked at [^\n]+:[0-9]+:[0-9]+:\n") +
                      c.message + "\n");
    // The message goes into the pattern as it stands, so a new one with characters such as ( or *
    // would be read as regex syntax unless escaped.
    EXPECT_TRUE(std::regex_search(r.stderr_text, report)) << r.stderr_text;
  }
  // One more run pins the file name. The pattern in the loop accepts any location, so it would
  // also pass if a map panic named a line inside the library.
  velk_test::ChildOptions options;
  options.args = {"value_first"};
  velk_test::ChildResult r =
      velk_test::run_child("core_fmt_debug_misuse", options);
  EXPECT_TRUE(std::regex_search(r.stderr_text,
                                std::regex("panicked at [^\n]*debug_misuse"
                                           "\\.cpp:[0-9]+:[0-9]+:\n")))
      << r.stderr_text;
}

} // namespace
