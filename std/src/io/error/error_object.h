// The owned, type-erased error value that a custom `io::Error` carries, and
// its borrowed form.
//
// Any type with a `Display` specialisation is an error object. It may name
// an underlying error by specialising `ErrorSource`:
//
//   struct ParseFailure { Str what; };
//   template <> struct velk::core::fmt::Display<ParseFailure> {
//     static core::fmt::Result fmt(const ParseFailure& p,
//                                  core::fmt::Formatter& f) {
//       return f.write_str(p.what);
//     }
//   };
//   ErrorObject obj = ErrorObject::from(ParseFailure{"bad digit"});
//
// A `Debug` specialisation, when the type has one, fills the debug slot of
// the operation table; the slot is null otherwise.
#pragma once

#include "alloc/src/alloc/global.h"
#include "alloc/src/alloc/layout.h"
#include "core/src/cxx/concepts.h"
#include "core/src/cxx/construct_at.h"
#include "core/src/cxx/cstddef.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/fmt/formatter.h"
#include "core/src/fmt/rt.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/primitive.h"

namespace velk::std::io::error {

struct ErrorVTable;

// A borrowed error object. Valid while the object it points at lives.
struct ErrorRef {
  const void *object;
  const ErrorVTable *vtable;

  // Borrows `value` of any error-object type.
  template <class T> [[nodiscard]] static constexpr ErrorRef to(const T &value);

  // The object's `Display` with `f`'s options.
  VELK_EXPORT core::fmt::Result display(core::fmt::Formatter &f) const;
  // The object's `Debug`; None when its type has no debug form.
  [[nodiscard]] VELK_EXPORT Option<core::fmt::rt::FormatFn> debug_fn() const;
  // The lower-level error this one wraps, if any.
  [[nodiscard]] VELK_EXPORT Option<ErrorRef> source() const;
  // Older name of `source`; a type may answer differently.
  [[nodiscard]] VELK_EXPORT Option<ErrorRef> cause() const;
};

// The operation table of an error-object type, in this fixed order: the
// release routine, the size and alignment of the value, its `Display`, its
// `Debug` (null when it has none), `source` and `cause`. A missing
// source or cause is an `ErrorRef` with a null object.
struct ErrorVTable {
  void (*drop_in_place)(void *object);
  usize size;
  usize align;
  core::fmt::rt::FormatFn display;
  core::fmt::rt::FormatFn debug;
  ErrorRef (*source)(const void *object);
  ErrorRef (*cause)(const void *object);
};
static_assert(sizeof(ErrorVTable) == 7 * sizeof(void *));
static_assert(offsetof(ErrorVTable, drop_in_place) == 0);
static_assert(offsetof(ErrorVTable, size) == 1 * sizeof(void *));
static_assert(offsetof(ErrorVTable, align) == 2 * sizeof(void *));
static_assert(offsetof(ErrorVTable, display) == 3 * sizeof(void *));
static_assert(offsetof(ErrorVTable, debug) == 4 * sizeof(void *));
static_assert(offsetof(ErrorVTable, source) == 5 * sizeof(void *));
static_assert(offsetof(ErrorVTable, cause) == 6 * sizeof(void *));
static_assert(sizeof(ErrorRef) == 2 * sizeof(void *));

// Specialise to let an error type name the error it wraps; `cause` follows
// `source`. The primary template reports none.
template <class T> struct ErrorSource {
  static Option<ErrorRef> source(const T &) { return None; }
};

template <class T>
concept ErrorObjectType = cxx::is_object_v<T> && !cxx::is_const_v<T> &&
                          cxx::is_nothrow_move_constructible_v<T> &&
                          requires(const T &value, core::fmt::Formatter &f) {
  { core::fmt::Display<T>::fmt(value, f) } -> cxx::same_as<core::fmt::Result>;
};

namespace detail {
template <class T>
concept HasDebug = requires(const T &value, core::fmt::Formatter &f) {
  { core::fmt::Debug<T>::fmt(value, f) } -> cxx::same_as<core::fmt::Result>;
};

inline constexpr ErrorRef NO_ERROR_REF = {nullptr, nullptr};

// The bytes a heap copy of T takes: none for an empty class, which has no
// state to store and so never touches the allocator.
template <class T>
inline constexpr usize STORED_SIZE = cxx::is_empty_v<T> ? 0 : sizeof(T);

template <class T> struct ErrorThunks {
  static void drop_in_place(void *object) { static_cast<T *>(object)->~T(); }
  static core::fmt::Result display(const void *object,
                                   core::fmt::Formatter &f) {
    return core::fmt::Display<T>::fmt(*static_cast<const T *>(object), f);
  }
  static core::fmt::Result debug(const void *object, core::fmt::Formatter &f) {
    return core::fmt::Debug<T>::fmt(*static_cast<const T *>(object), f);
  }
  static constexpr core::fmt::rt::FormatFn debug_or_null() {
    if constexpr (HasDebug<T>)
      return &debug;
    else
      return nullptr;
  }
  static ErrorRef source(const void *object) {
    Option<ErrorRef> s =
        ErrorSource<T>::source(*static_cast<const T *>(object));
    return s.is_some() ? *s : NO_ERROR_REF;
  }
  static constexpr ErrorVTable VTABLE = {
      &drop_in_place,  STORED_SIZE<T>, alignof(T), &display,
      debug_or_null(), &source,        &source};
};
} // namespace detail

template <class T> constexpr ErrorRef ErrorRef::to(const T &value) {
  static_assert(ErrorObjectType<T>,
                "an error object needs a Display specialisation and a "
                "non-throwing move constructor");
  return ErrorRef{&value, &detail::ErrorThunks<T>::VTABLE};
}

// An owned error object on the heap. Move-only; dropping it runs the value's
// release routine and then frees its memory.
class ErrorObject {
public:
  // Moves `value` into a new heap block (none for an empty class). Running
  // out of memory goes to the allocation-error path and does not return.
  template <ErrorObjectType T> [[nodiscard]] static ErrorObject from(T value) {
    void *block =
        velk::alloc::alloc::exchange_malloc(detail::STORED_SIZE<T>, alignof(T));
    cxx::construct_at(static_cast<T *>(block), static_cast<T &&>(value));
    return ErrorObject(block, &detail::ErrorThunks<T>::VTABLE);
  }

  ErrorObject(ErrorObject &&other) noexcept
      : object(other.object), vtable(other.vtable) {
    other.object = nullptr;
  }
  ErrorObject &operator=(ErrorObject &&other) noexcept {
    if (this != &other) {
      release();
      object = other.object;
      vtable = other.vtable;
      other.object = nullptr;
    }
    return *this;
  }
  ErrorObject(const ErrorObject &) = delete;
  ErrorObject &operator=(const ErrorObject &) = delete;
  ~ErrorObject() { release(); }

  [[nodiscard]] ErrorRef as_ref() const { return ErrorRef{object, vtable}; }

private:
  ErrorObject(void *obj, const ErrorVTable *table)
      : object(obj), vtable(table) {}

  VELK_EXPORT void release();

  void *object;
  const ErrorVTable *vtable;
};
static_assert(sizeof(ErrorObject) == 2 * sizeof(void *));

} // namespace velk::std::io::error
