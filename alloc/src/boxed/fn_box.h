// Owned callables on the heap: `BoxFnOnce<R(Args...)>`, called at most once,
// and `BoxFn<R(Args...)>`, called any number of times.
//
//   BoxFnOnce<int()> f = BoxFnOnce<int()>::make([v = std::move(v)] {
//     return v.len();
//   });
//   int n = static_cast<BoxFnOnce<int()> &&>(f).call_once(); // f is empty now
//
//   BoxFn<void(const Event &)> hook = BoxFn<void(const Event &)>::make(log);
//   hook(e); hook(e);
//
// A box is two words: the callable's heap block and a constant table of
// its operations. The callable is built in a block made as `Box<F>` makes
// it; an empty callable (a lambda without captures) allocates nothing.
// A moved-from or called-once box holds nothing and may only be destroyed
// or assigned to.
#pragma once

#include "alloc/src/boxed.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/macros/hardened.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"

namespace velk::alloc::boxed {

namespace detail {

template <class R, class... Args> struct FnVTable {
  // Calls the callable at `data` as an rvalue (once) or an lvalue.
  R (*call_once)(void *data, Args &&...args);
  R (*call)(void *data, Args &&...args);
  // Destroys the callable and frees its block.
  void (*drop)(void *data);
};

template <class F, class R, class... Args>
static R call_once_fn(void *data, Args &&...args) {
  return static_cast<F &&>(*static_cast<F *>(data))(
      static_cast<Args &&>(args)...);
}

template <class F, class R, class... Args>
static R call_fn(void *data, Args &&...args) {
  return (*static_cast<F *>(data))(static_cast<Args &&>(args)...);
}

template <class F> static void drop_fn(void *data) {
  Box<F> owned = Box<F>::from_raw(static_cast<F *>(data));
}

// Internal linkage, as the tables of BoxAny: a plug-in that boxes
// callables leaves nothing behind for the dynamic linker to unify.
// `call` only for callables that can be called as lvalues: a one-shot
// callable may accept nothing else than being moved into its call.
template <class F, class R, class... Args>
static constexpr FnVTable<R, Args...> make_vtable() {
  if constexpr (cxx::is_invocable_r_v<R, F &, Args...>)
    return {&call_once_fn<F, R, Args...>, &call_fn<F, R, Args...>, &drop_fn<F>};
  else
    return {&call_once_fn<F, R, Args...>, nullptr, &drop_fn<F>};
}
template <class F, class R, class... Args>
static constexpr FnVTable<R, Args...> FN_VTABLE = make_vtable<F, R, Args...>();

// Drops a callable when it goes out of scope, also when its call unwinds.
template <class R, class... Args> class DropGuard {
public:
  DropGuard(void *callable, const FnVTable<R, Args...> *table)
      : data(callable), vtable(table) {}
  DropGuard(const DropGuard &) = delete;
  DropGuard &operator=(const DropGuard &) = delete;
  ~DropGuard() { vtable->drop(data); }

private:
  void *data;
  const FnVTable<R, Args...> *vtable;
};

template <class R, class... Args> class FnHolder {
public:
  static constexpr bool TRIVIALLY_RELOCATABLE = true;

  FnHolder(FnHolder &&other) noexcept : data(other.data), vtable(other.vtable) {
    other.vtable = nullptr;
  }
  FnHolder &operator=(FnHolder &&other) noexcept {
    if (this != &other) {
      drop();
      data = other.data;
      vtable = other.vtable;
      other.vtable = nullptr;
    }
    return *this;
  }
  FnHolder(const FnHolder &) = delete;
  FnHolder &operator=(const FnHolder &) = delete;
  ~FnHolder() { drop(); }

  // Whether it holds a callable (false once moved from or called once).
  [[nodiscard]] bool has_value() const { return vtable != nullptr; }

protected:
  template <class F> static FnHolder make_holder(F &&f) {
    using D = cxx::decay_t<F>;
    Box<D> boxed = Box<D>::make(static_cast<F &&>(f));
    return FnHolder(static_cast<void *>(boxed.into_raw()),
                    &FN_VTABLE<D, R, Args...>);
  }

  FnHolder(void *callable, const FnVTable<R, Args...> *table)
      : data(callable), vtable(table) {}

  void drop() {
    if (vtable == nullptr)
      return;
    const FnVTable<R, Args...> *table = vtable;
    vtable = nullptr;
    table->drop(data);
  }

  void *data;
  const FnVTable<R, Args...> *vtable;
};

} // namespace detail

template <class Signature> class BoxFnOnce;
template <class Signature> class BoxFn;

template <class R, class... Args>
class BoxFnOnce<R(Args...)> : public detail::FnHolder<R, Args...> {
  using Holder = detail::FnHolder<R, Args...>;

public:
  // `f` (decayed) moved to the heap. Running out of memory goes to the
  // out-of-memory handler.
  template <class F>
  requires(!cxx::is_same_v<cxx::decay_t<F>, BoxFnOnce> &&
           cxx::is_invocable_r_v<R, cxx::decay_t<F> &&, Args...>)
      [[nodiscard]] static BoxFnOnce make(F &&f) {
    return BoxFnOnce(Holder::make_holder(static_cast<F &&>(f)));
  }

  // Calls the callable once and drops it, also when the call unwinds; the
  // box is empty afterwards. The checked tier panics on an empty box.
  R call_once(Args... args) && {
    VELK_HARDENED_CHECK(this->vtable != nullptr,
                        "`BoxFnOnce::call_once` on an empty box",
                        core::panic::Location::caller());
    void *callable = this->data;
    const detail::FnVTable<R, Args...> *table = this->vtable;
    this->vtable = nullptr;
    detail::DropGuard<R, Args...> guard(callable, table);
    return table->call_once(callable, static_cast<Args &&>(args)...);
  }

private:
  explicit BoxFnOnce(Holder &&holder)
      : Holder(static_cast<Holder &&>(holder)) {}
};

template <class R, class... Args>
class BoxFn<R(Args...)> : public detail::FnHolder<R, Args...> {
  using Holder = detail::FnHolder<R, Args...>;

public:
  // `f` (decayed) moved to the heap. Running out of memory goes to the
  // out-of-memory handler.
  template <class F>
  requires(!cxx::is_same_v<cxx::decay_t<F>, BoxFn> &&
           cxx::is_invocable_r_v<R, cxx::decay_t<F> &, Args...>)
      [[nodiscard]] static BoxFn make(F &&f) {
    return BoxFn(Holder::make_holder(static_cast<F &&>(f)));
  }

  // Calls the callable; the box keeps it. The checked tier panics on an
  // empty box.
  R operator()(Args... args) const {
    VELK_HARDENED_CHECK(this->vtable != nullptr,
                        "`BoxFn::operator()` on an empty box",
                        core::panic::Location::caller());
    return this->vtable->call(this->data, static_cast<Args &&>(args)...);
  }

private:
  explicit BoxFn(Holder &&holder) : Holder(static_cast<Holder &&>(holder)) {}
};

} // namespace velk::alloc::boxed

namespace velk {
using alloc::boxed::BoxFn;
using alloc::boxed::BoxFnOnce;
} // namespace velk
