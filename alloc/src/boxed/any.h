// `BoxAny`: one heap value of any type with a single owner, known only by
// its type identity (the owned panic payload).
//
//   BoxAny b = BoxAny::make<String>(String::from("lost"));
//   if (const String *s = b.as_ref().downcast_ref<String>()) ...
//   Result<Box<String>, BoxAny> r = static_cast<BoxAny
//   &&>(b).downcast<String>();
//
//   RawAny raw = b.into_raw();            // two words across the C ABI...
//   BoxAny back = BoxAny::from_raw(raw);  // ...and ownership comes back
//
// The value lives in a block made as `Box<T>` makes it, so a successful
// downcast hands that very block on as a `Box<T>`. A moved-from BoxAny
// holds nothing and may only be destroyed or assigned to. Like Box, it is
// trivially relocatable, and a constructor that throws in make leaves
// nothing behind.
#pragma once

#include "alloc/src/alloc/block_guard.h"
#include "alloc/src/alloc/global.h"
#include "alloc/src/alloc/layout.h"
#include "alloc/src/boxed.h"
#include "core/src/any.h"
#include "core/src/cxx/new.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/primitive.h"
#include "core/src/result.h"

namespace velk::alloc::boxed {

namespace detail {

// Destroys the value and frees its block. The block is freed even when the
// value's destructor unwinds: an owner that catches a panic of the drop
// (start-up does, for the payload of `main`'s panic) must not be left with
// a leaked block.
template <class T> static void drop_boxed(void *data) {
  alloc::BlockGuard block(data, alloc::Layout::from_size_align_unchecked(
                                    BOXED_SIZE<T>, alignof(T)));
  static_cast<T *>(data)->~T();
}

// The table of every BoxAny holding a T. Internal linkage, as in
// core/src/any.h: nothing per type is left for the dynamic linker to unify.
template <class T>
static constexpr core::any::AnyVTable ANY_VTABLE = {
    &drop_boxed<T>, BOXED_SIZE<T>, alignof(T),
    &core::any::detail::type_id_fn<T>};

} // namespace detail

class BoxAny {
public:
  static constexpr bool TRIVIALLY_RELOCATABLE = true;

  // T built from `args` in a new heap block (see Box::make). Unlike Box,
  // T's destructor may unwind; it then runs only when the drop is called
  // through the table under a catch point (the destructor of BoxAny itself
  // does not unwind).
  template <class T, class... Args>
  requires(cxx::is_object_v<T> && !cxx::is_array_v<T> &&
           cxx::is_constructible_v<T, Args &&...>) [[nodiscard]] static BoxAny
      make(Args &&...args) {
    if constexpr (cxx::is_nothrow_destructible_v<T>) {
      Box<T> value = Box<T>::make(static_cast<Args &&>(args)...);
      return BoxAny(core::any::RawAny{static_cast<void *>(value.into_raw()),
                                      &detail::ANY_VTABLE<T>});
    } else {
      constexpr usize size = detail::BOXED_SIZE<T>;
      void *place = alloc::exchange_malloc(size, alignof(T));
      alloc::BlockGuard guard(
          place, alloc::Layout::from_size_align_unchecked(size, alignof(T)));
      T *value = ::new (place) T(static_cast<Args &&>(args)...);
      guard.release();
      return BoxAny(core::any::RawAny{static_cast<void *>(value),
                                      &detail::ANY_VTABLE<T>});
    }
  }
  // The value of `box`, in the same block.
  template <class T> [[nodiscard]] static BoxAny from_box(Box<T> &&box) {
    return BoxAny(core::any::RawAny{static_cast<void *>(box.into_raw()),
                                    &detail::ANY_VTABLE<T>});
  }
  // Takes ownership of `raw`, which came from into_raw (or holds no table).
  [[nodiscard]] static BoxAny from_raw(core::any::RawAny raw) {
    return BoxAny(raw);
  }

  BoxAny(BoxAny &&other) noexcept : raw(other.raw) {
    other.raw = core::any::RawAny{nullptr, nullptr};
  }
  BoxAny &operator=(BoxAny &&other) noexcept {
    if (this != &other) {
      drop();
      raw = other.raw;
      other.raw = core::any::RawAny{nullptr, nullptr};
    }
    return *this;
  }
  BoxAny(const BoxAny &) = delete;
  BoxAny &operator=(const BoxAny &) = delete;
  ~BoxAny() { drop(); }

  // Whether it holds a value (false once moved from).
  [[nodiscard]] bool has_value() const { return raw.vtable != nullptr; }
  // Whether the value is a T; false without a value.
  template <class T> [[nodiscard]] bool is() const {
    return has_value() && as_ref().is<T>();
  }
  // The value, borrowed. Requires has_value().
  [[nodiscard]] core::any::AnyRef as_ref() const { return raw.as_ref(); }
  [[nodiscard]] core::any::TypeId type_id() const {
    return raw.vtable->type_id();
  }

  // The value as a Box<T> when it is a T; otherwise the BoxAny itself,
  // unchanged.
  template <class T>
  [[nodiscard]] core::result::Result<Box<T>, BoxAny> downcast() && {
    if (!is<T>())
      return Err(static_cast<BoxAny &&>(*this));
    T *value = static_cast<T *>(into_raw().data);
    return Ok(Box<T>::from_raw(value));
  }

  // Gives up ownership; from_raw takes it back.
  [[nodiscard]] core::any::RawAny into_raw() {
    core::any::RawAny out = raw;
    raw = core::any::RawAny{nullptr, nullptr};
    return out;
  }

private:
  explicit BoxAny(core::any::RawAny value) : raw(value) {}

  void drop() {
    if (raw.vtable == nullptr)
      return;
    const core::any::AnyVTable *table = raw.vtable;
    raw.vtable = nullptr;
    table->drop(raw.data);
  }

  core::any::RawAny raw;
};

} // namespace velk::alloc::boxed
