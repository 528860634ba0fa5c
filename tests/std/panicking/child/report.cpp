// Panics of a program started through the runtime, one scenario per
// argument: the default report and its note, the hook's part, and the
// aborts of panics that may not go on.
#include <cstdlib>
#include <pthread.h>
#include <string>

#include "alloc/src/boxed/any.h"
#include "alloc/src/string.h"
#include "core/src/macros/panic.h"
#include "core/src/panicking.h"
#include "std/src/panic/backtrace_style.h"
#include "std/src/panic/catch_unwind.h"
#include "std/src/panic/panic_hook_info.h"
#include "std/src/panic/resume_unwind.h"
#include "std/src/panicking/hook.h"
#include "std/src/panicking/payloads.h"
#include "std/src/rt/entry.h"
#include "std/src/thread/panicking.h"
#include "tests/support/child_note.h"
#include "tests/support/named_case.h"

namespace {

namespace panicking = velk::std::panicking;
using velk::std::panic::PanicHookInfo;

void static_panic() { velk::core::panicking::panic("static message"); }

void formatted_panic() {
  int value = 42;
  VELK_PANIC("formatted {} message", value);
}

// A message longer than the report's stack buffer.
void long_panic() {
  std::string text(600, 'x');
  text += "<end>";
  velk::Str s(text.data(), text.size());
  VELK_PANIC("{}", s);
}

void *panic_on_thread(void *) {
  static_panic();
  return nullptr;
}

void unnamed_thread_panic() {
  pthread_t t;
  if (pthread_create(&t, nullptr, &panic_on_thread, nullptr) != 0)
    std::exit(3);
  pthread_join(t, nullptr);
  std::exit(4); // the panic ends the process first
}

// The default hook called directly, as a custom hook that forwards to it
// would: the note comes with the first report only.
void default_hook_twice() {
  velk::core::panic::Location loc{"direct.cpp", 10, 1, 2};
  velk::Str text = "direct call";
  PanicHookInfo info{
      velk::core::any::AnyRef{
          &text, &velk::alloc::boxed::detail::ANY_VTABLE<velk::Str>},
      &loc, true, false};
  panicking::default_hook(info);
  panicking::default_hook(info);
}

void non_string_payload() {
  velk::core::panic::Location loc{"direct.cpp", 10, 1, 2};
  velk::alloc::boxed::BoxAny number = velk::alloc::boxed::BoxAny::make<int>(7);
  panicking::default_hook(PanicHookInfo{number.as_ref(), &loc, true, false});
}

void forced_no_backtrace() {
  velk::core::panic::Location loc{"direct.cpp", 10, 1, 2};
  velk::Str text = "no note";
  panicking::default_hook(PanicHookInfo{
      velk::core::any::AnyRef{
          &text, &velk::alloc::boxed::detail::ANY_VTABLE<velk::Str>},
      &loc, true, true});
}

// Writes what a hook receives to standard output.
void describe_hook_info(const PanicHookInfo &info) {
  velk::Str text = panicking::payload_as_str(info.payload);
  std::string line =
      "hook: " + std::string(text.as_ptr(), text.len()) +
      " can_unwind=" + (info.can_unwind ? "1" : "0") +
      " force_no_backtrace=" + (info.force_no_backtrace ? "1" : "0") + " at " +
      std::string(info.location->file, info.location->file_len) + ":" +
      std::to_string(info.location->line) + "\n";
  velk_test::note(line.c_str());
}

void custom_hook() {
  panicking::set_hook(panicking::PanicHook::from_fn(&describe_hook_info));
  formatted_panic();
}

void custom_hook_nounwind() {
  panicking::set_hook(panicking::PanicHook::from_fn(&describe_hook_info));
  velk::core::panicking::panic_nounwind_nobacktrace("no way on");
}

// A hook object that owns state, replaced by a second one: the first is
// destroyed once, after the hook lock is released (its destructor takes
// the hook and puts it back, which would wait forever under the lock).
struct OwningHook {
  std::string prefix;
  bool *destroyed;
  OwningHook(std::string p, bool *d) : prefix(std::move(p)), destroyed(d) {}
  OwningHook(OwningHook &&o) noexcept
      : prefix(std::move(o.prefix)), destroyed(o.destroyed) {
    o.destroyed = nullptr;
  }
  ~OwningHook() {
    if (destroyed == nullptr)
      return;
    *destroyed = true;
    panicking::PanicHook current = panicking::take_hook();
    panicking::set_hook(static_cast<panicking::PanicHook &&>(current));
    velk_test::note("first hook destroyed\n");
  }
  void operator()(const PanicHookInfo &info) const {
    velk::Str text = panicking::payload_as_str(info.payload);
    velk_test::note(
        (prefix + std::string(text.as_ptr(), text.len()) + "\n").c_str());
  }
};

void replaced_hook() {
  bool destroyed = false;
  panicking::set_hook(
      panicking::PanicHook::from(OwningHook("first: ", &destroyed)));
  panicking::set_hook(
      panicking::PanicHook::from(OwningHook("second: ", nullptr)));
  if (!destroyed)
    std::exit(5);
  static_panic();
}

// take_hook gives back the custom hook and puts the default one in place.
void taken_hook() {
  panicking::set_hook(panicking::PanicHook::from_fn(&describe_hook_info));
  panicking::PanicHook previous = panicking::take_hook();
  velk::core::panic::Location loc{"taken.cpp", 9, 3, 4};
  velk::Str text = "called directly";
  previous(PanicHookInfo{
      velk::core::any::AnyRef{
          &text, &velk::alloc::boxed::detail::ANY_VTABLE<velk::Str>},
      &loc, true, false});
  static_panic();
}

// take_hook with the default installed gives a hook that prints the report.
void taken_default_hook() {
  panicking::PanicHook taken = panicking::take_hook();
  panicking::set_hook(static_cast<panicking::PanicHook &&>(taken));
  static_panic();
}

void panicking_hook_fn(const PanicHookInfo &) {
  velk::core::panicking::panic("the hook failed");
}
void hook_panics() {
  panicking::set_hook(panicking::PanicHook::from_fn(&panicking_hook_fn));
  static_panic();
}

void setting_hook_fn(const PanicHookInfo &) {
  panicking::set_hook(panicking::PanicHook::from_fn(&describe_hook_info));
}
void set_hook_while_panicking() {
  panicking::set_hook(panicking::PanicHook::from_fn(&setting_hook_fn));
  static_panic();
}

void taking_hook_fn(const PanicHookInfo &) {
  panicking::PanicHook h = panicking::take_hook();
}
void take_hook_while_panicking() {
  panicking::set_hook(panicking::PanicHook::from_fn(&taking_hook_fn));
  static_panic();
}

void nounwind() { velk::core::panicking::panic_nounwind("cannot go on"); }

void nounwind_nobacktrace() {
  velk::core::panicking::panic_nounwind_nobacktrace("cannot go on");
}

// The style is read from the environment once: a change after the first
// read is not seen, while set_backtrace_style always is.
void style_read_once() {
  using velk::std::panic::BacktraceStyle;
  auto name = [](velk::Option<BacktraceStyle> s) -> const char * {
    if (s.is_none())
      return "none";
    switch (*s) {
    case BacktraceStyle::Short:
      return "short";
    case BacktraceStyle::Full:
      return "full";
    case BacktraceStyle::Off:
      return "off";
    }
    return "?";
  };
  velk_test::note(name(velk::std::panic::get_backtrace_style()));
  setenv("VELK_BACKTRACE", "full", 1);
  velk_test::note(" ");
  velk_test::note(name(velk::std::panic::get_backtrace_style()));
  velk::std::panic::set_backtrace_style(BacktraceStyle::Off);
  velk_test::note(" ");
  velk_test::note(name(velk::std::panic::get_backtrace_style()));
  velk_test::note("\n");
  static_panic();
}

void note_panicking() {
  velk_test::note(velk::std::thread::panicking() ? "panicking\n"
                                                 : "not panicking\n");
}

// Two caught panics: only the first report carries the note, and the
// thread is not panicking once each is caught.
void two_caught_panics() {
  auto first = velk::std::panic::catch_unwind([] { static_panic(); });
  note_panicking();
  auto second = velk::std::panic::catch_unwind([] { formatted_panic(); });
  note_panicking();
  if (first.is_ok() || second.is_ok())
    std::exit(5);
  // The payloads: the static message as itself, the formatted one as the
  // string it was formatted to.
  const velk::Str *s = first.error_ref().as_ref().downcast_ref<velk::Str>();
  const velk::String *f =
      second.error_ref().as_ref().downcast_ref<velk::String>();
  if (s == nullptr || f == nullptr)
    std::exit(6);
  velk_test::note((std::string(s->as_ptr(), s->len()) + " / " +
                   std::string(f->as_str().as_ptr(), f->as_str().len()) + "\n")
                      .c_str());
}

// A caught payload raised again reaches the next catch point as the same
// object, and nothing more is printed.
void resumed_payload() {
  auto caught = velk::std::panic::catch_unwind([] { static_panic(); });
  if (caught.is_ok())
    std::exit(5);
  velk::alloc::boxed::BoxAny payload =
      static_cast<decltype(caught) &&>(caught).take_error();
  const void *object = payload.as_ref().data;
  auto again = velk::std::panic::catch_unwind([&payload] {
    velk::std::panic::resume_unwind(
        static_cast<velk::alloc::boxed::BoxAny &&>(payload));
  });
  note_panicking();
  if (again.is_ok())
    std::exit(6);
  velk_test::note(again.error_ref().as_ref().data == object
                      ? "same payload\n"
                      : "other payload\n");
}

// resume_unwind with nothing to catch it: no report, only the line of the
// panic nobody catches.
void resumed_uncaught() {
  velk::std::panic::resume_unwind(velk::alloc::boxed::BoxAny::make<int>(3));
}

constexpr velk_test::NamedCase CASES[] = {
    {"two_caught_panics", &two_caught_panics},
    {"resumed_payload", &resumed_payload},
    {"resumed_uncaught", &resumed_uncaught},
    {"static", &static_panic},
    {"formatted", &formatted_panic},
    {"long", &long_panic},
    {"unnamed_thread", &unnamed_thread_panic},
    {"default_hook_twice", &default_hook_twice},
    {"non_string_payload", &non_string_payload},
    {"forced_no_backtrace", &forced_no_backtrace},
    {"custom_hook", &custom_hook},
    {"custom_hook_nounwind", &custom_hook_nounwind},
    {"replaced_hook", &replaced_hook},
    {"taken_hook", &taken_hook},
    {"taken_default_hook", &taken_default_hook},
    {"hook_panics", &hook_panics},
    {"set_hook_while_panicking", &set_hook_while_panicking},
    {"take_hook_while_panicking", &take_hook_while_panicking},
    {"nounwind", &nounwind},
    {"nounwind_nobacktrace", &nounwind_nobacktrace},
    {"style_read_once", &style_read_once},
};

} // namespace

int main(int argc, char **argv) {
  auto run = [argc, argv] {
    return velk_test::run_named_case(argc, argv, CASES);
  };
  return velk::std::rt::entry::start(run, argc, argv,
                                     velk::std::rt::sigpipe::DEFAULT);
}
