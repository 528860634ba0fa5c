// The payload kinds behind PanicPayload: what each displays, lends, hands
// out as the owned payload and reports as a static string; the deferred,
// once-only formatting; payload_as_str and the hook information's display.
#include "std/src/panicking/payloads.h"

#include <gtest/gtest.h>
#include <string>

#include "core/src/fmt/format_args.h"
#include "std/src/panic/panic_hook_info.h"
#include "tests/support/fmt_render.h"

namespace {

using velk::String;
using velk::alloc::boxed::BoxAny;
using velk::core::panic::PanicPayload;
using namespace velk::std::panicking;

// Renders a payload through its display operation.
std::string display(PanicPayload &p) {
  std::string out;
  // Only write_str is needed for the formatter to write into a std::string. Each call of display
  // starts with an empty string, so rendering a payload twice gives two separate results.
  struct Sink {
    std::string *out;
    velk::core::fmt::Result write_str(velk::Str s) {
      out->append(s.as_ptr(), s.len());
      return velk::Ok();
    }
  } sink{&out};
  velk::core::fmt::Formatter f(velk::core::fmt::Write::from(sink));
  EXPECT_TRUE(p.display(f).is_ok());
  return out;
}

// Copies by pointer and length, because a Str carries its length and need not end in a null.
std::string text_of(velk::Str s) { return std::string(s.as_ptr(), s.len()); }

// A value whose formatting counts its calls.
struct Counted {
  // Points at a counter in the test, so that the const reference handed to fmt can still count.
  int *calls;
};

} // namespace

// A specialisation has to stand in a namespace enclosing its template, so the unnamed namespace is
// closed before it and reopened after. It must also come before the first use that formats a
// Counted.
template <> struct velk::core::fmt::Display<Counted> {
  static Result fmt(const Counted &c, Formatter &f) {
    ++*c.calls;
    return f.write_str("counted");
  }
};

namespace {

TEST(StaticStrPayload, IsItsStringThroughout) {
  StaticStrPayload p("index 3");
  EXPECT_EQ(display(p.base), "index 3");
  ASSERT_TRUE(p.base.as_str().is_some());
  EXPECT_EQ(text_of(*p.base.as_str()), "index 3");
  const velk::Str *lent = p.base.get().downcast_ref<velk::Str>();
  ASSERT_NE(lent, nullptr);
  EXPECT_EQ(lent->as_ptr(), p.text.as_ptr()); // not copied
  // take_box hands over a raw box. Wrapping it at once gives it an owner that frees it at the end
  // of the test.
  BoxAny owned = BoxAny::from_raw(p.base.take_box());
  ASSERT_TRUE(owned.is<velk::Str>());
  EXPECT_EQ(owned.as_ref().downcast_ref<velk::Str>()->as_ptr(),
            p.text.as_ptr());
}

TEST(FormatStringPayload, FormatsOnceOnFirstNeed) {
  int calls = 0;
  Counted c{&calls};
  int five = 5; // the arguments borrow their values
  auto args = velk::format_args<"value {} and {}">(c, five);
  FormatStringPayload p(args);
  // Display renders the arguments directly, without keeping a string.
  EXPECT_EQ(display(p.base), "value counted and 5");
  EXPECT_EQ(display(p.base), "value counted and 5");
  // One run of Counted's formatting for each of the two displays: nothing was cached between them.
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(p.string.is_none());
  EXPECT_TRUE(p.base.as_str().is_none());

  // get formats once; display, get and take_box reuse that string.
  const String *lent = p.base.get().downcast_ref<String>();
  ASSERT_NE(lent, nullptr);
  EXPECT_EQ(text_of(lent->as_str()), "value counted and 5");
  // The two displays made 2 calls, and get added the third by filling the payload's string.
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(p.base.get().downcast_ref<String>(), lent);
  EXPECT_EQ(display(p.base), "value counted and 5");
  // Noted before take_box, since moving a String changes the address of the object but not that of
  // its heap bytes. The lent pointer is not used after the move.
  const char *bytes = lent->as_str().as_ptr();
  BoxAny owned = BoxAny::from_raw(p.base.take_box());
  // Still 3, which covers the second get, the display after it and take_box together.
  EXPECT_EQ(calls, 3);
  ASSERT_TRUE(owned.is<String>());
  // The very string formatted before is moved out, not a copy.
  EXPECT_EQ(owned.as_ref().downcast_ref<String>()->as_str().as_ptr(), bytes);
}

TEST(FormatStringPayload, TakeBoxFormatsWhenNothingAskedBefore) {
  int one = 1, two = 2;
  auto args = velk::format_args<"{}-{}">(one, two);
  FormatStringPayload p(args);
  BoxAny owned = BoxAny::from_raw(p.base.take_box());
  ASSERT_TRUE(owned.is<String>());
  EXPECT_EQ(text_of(owned.as_ref().downcast_ref<String>()->as_str()), "1-2");
}

TEST(BeginPanicPayload, HandsOutItsValueOnce) {
  BeginPanicPayload p("explicit");
  EXPECT_EQ(display(p.base), "explicit");
  // None although the value is a Str: the text is reached through get and a downcast instead.
  EXPECT_TRUE(p.base.as_str().is_none());
  EXPECT_EQ(text_of(*p.base.get().downcast_ref<velk::Str>()), "explicit");
  BoxAny owned = BoxAny::from_raw(p.base.take_box());
  EXPECT_EQ(text_of(*owned.as_ref().downcast_ref<velk::Str>()), "explicit");
  // Taking the box leaves the payload empty, the state in which the death test below asks again.
  EXPECT_TRUE(p.inner.is_none());
}

TEST(BeginPanicPayloadDeathTest, AbortsWhenAskedAfterItWasTaken) {
  // This style runs the test anew in a fresh process instead of only forking, so threads already
  // running here cannot disturb the child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        BeginPanicPayload p("once");
        BoxAny first = BoxAny::from_raw(p.base.take_box());
        BoxAny second = BoxAny::from_raw(p.base.take_box());
      },
      "");
  // Displaying needs the value too, so it aborts after a take just as a second take does.
  EXPECT_DEATH(
      {
        BeginPanicPayload p("once");
        BoxAny first = BoxAny::from_raw(p.base.take_box());
        (void)display(p.base);
      },
      "");
}

TEST(RewrapBox, PassesItsPayloadOnUntouched) {
  BoxAny original = BoxAny::make<int>(42);
  // The address of the boxed int itself, which stays put while ownership of the box moves from one
  // holder to the next.
  const void *where = original.as_ref().data;
  RewrapBox p(static_cast<BoxAny &&>(original));
  EXPECT_EQ(display(p.base), "Box<dyn Any>");
  EXPECT_TRUE(p.base.as_str().is_none());
  EXPECT_EQ(p.base.get().data, where);
  BoxAny back = BoxAny::from_raw(p.base.take_box());
  EXPECT_EQ(back.as_ref().data, where);
  EXPECT_EQ(*back.as_ref().downcast_ref<int>(), 42);
}

TEST(PayloadAsStr, ReadsBothStringKindsAndNothingElse) {
  BoxAny str = BoxAny::make<velk::Str>("borrowed");
  BoxAny owned = BoxAny::make<String>(String::from("owned"));
  BoxAny number = BoxAny::make<int>(1);
  // The downcast compares exact types. A const char * converts to Str elsewhere, but in a box it
  // is a type of its own and gets the fallback text.
  BoxAny str_pointer = BoxAny::make<const char *>("not a Str");
  EXPECT_EQ(text_of(payload_as_str(str.as_ref())), "borrowed");
  EXPECT_EQ(text_of(payload_as_str(owned.as_ref())), "owned");
  EXPECT_EQ(text_of(payload_as_str(number.as_ref())), "Box<dyn Any>");
  EXPECT_EQ(text_of(payload_as_str(str_pointer.as_ref())), "Box<dyn Any>");
}

TEST(PanicHookInfo, DisplaysTheTextOfStringPayloadsOnly) {
  velk::core::panic::Location loc{"m.cpp", 5, 2, 8};
  BoxAny str = BoxAny::make<velk::Str>("static");
  BoxAny owned = BoxAny::make<String>(String::from("formatted"));
  BoxAny number = BoxAny::make<int>(1);
  using Info = velk::std::panic::PanicHookInfo;
  EXPECT_EQ(velk_test::render<velk::core::fmt::Display>(
                Info{str.as_ref(), &loc, true, false}),
            "panicked at m.cpp:2:8:\nstatic");
  EXPECT_EQ(velk_test::render<velk::core::fmt::Display>(
                Info{owned.as_ref(), &loc, true, false}),
            "panicked at m.cpp:2:8:\nformatted");
  // With an int the text stops after the column, without the colon, the line break or the "Box<dyn
  // Any>" that payload_as_str would give. The two flags are swapped here as well, and neither
  // shows in the output.
  EXPECT_EQ(velk_test::render<velk::core::fmt::Display>(
                Info{number.as_ref(), &loc, false, true}),
            "panicked at m.cpp:2:8");
}

} // namespace
