// Catching panics in C++: run a callable and get either its value or the
// payload of the panic that unwound out of it.
//
//   Result<int, BoxAny> r = velk::std::panic::catch_unwind([&] {
//     return parse_or_panic(text);
//   });
//   if (r.is_err()) { /* r.error_ref() owns the payload */ }
//
// C++ frames between the panic and the catch point run their destructors on
// the way. A C++ exception that reaches a catch point is not a panic: it
// ends the process with "fatal runtime error: Velk cannot catch foreign
// exceptions, aborting".
#pragma once

#include "alloc/src/boxed/any.h"
#include "core/src/any.h"
#include "core/src/cxx/new.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "std/src/panicking/catch_unwind.h"
#include "std/src/sys/panic_unwind/catch_frame.h"

namespace velk::std::panic {

namespace detail {

// What the catch frame hands back and forth. `payload` comes first so that
// the one catch handler serves every callable. F is the callable's type as
// catch_unwind received it, so that it is called as it was passed.
template <class F, class R> struct CatchState {
  core::any::RawAny payload;
  cxx::remove_reference_t<F> *callable;
  R *value;
  alignas(R) unsigned char storage[sizeof(R)];
};

template <class F, class R> void run_callable(void *data) {
  auto *state = static_cast<CatchState<F, R> *>(data);
  if constexpr (cxx::is_void_v<cxx::invoke_result_t<F>>) {
    static_cast<F &&> (*state->callable)();
    state->value = ::new (static_cast<void *>(state->storage)) R{};
  } else {
    state->value = ::new (static_cast<void *>(state->storage))
        R(static_cast<F &&>(*state->callable)());
  }
}

inline void take_payload(void *data, void *exception) {
  *static_cast<core::any::RawAny *>(data) =
      panicking::catch_unwind::cleanup(exception).into_raw();
}

template <class F>
using CatchResult = cxx::conditional_t<cxx::is_void_v<cxx::invoke_result_t<F>>,
                                       Unit, cxx::invoke_result_t<F>>;

} // namespace detail

// Calls `f()` and returns its value (Unit for a callable that returns
// nothing), or the owned payload when a panic unwinds out of it; the
// calling thread is then no longer panicking. Resume the panic with
// resume_unwind.
template <class F>
requires cxx::is_invocable_v<F> &&(cxx::is_void_v<cxx::invoke_result_t<F>> ||
                                   cxx::is_object_v<cxx::invoke_result_t<F>>)
    [[nodiscard]] Result<detail::CatchResult<F>,
                         velk::alloc::boxed::BoxAny> catch_unwind(F &&f) {
  using R = detail::CatchResult<F>;
  detail::CatchState<F, R> state{{nullptr, nullptr}, &f, nullptr, {}};
  if (__velk_try(&detail::run_callable<F, R>, &state, &detail::take_payload) !=
      0)
    return Err(velk::alloc::boxed::BoxAny::from_raw(state.payload));
  Result<R, velk::alloc::boxed::BoxAny> result =
      Ok(static_cast<R &&>(*state.value));
  state.value->~R();
  return result;
}

} // namespace velk::std::panic
