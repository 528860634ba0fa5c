// Trivial relocation: the types whose objects may be moved to another
// address by copying their bytes, leaving the old bytes undestroyed.
//
//   class Handle {
//   public:
//     // Owns a pointer to elsewhere, never to itself.
//     static constexpr bool TRIVIALLY_RELOCATABLE = true;
//     ...
//   };
//   static_assert(velk::TriviallyRelocatable<Handle>);
//
// Containers that grow or shift their elements copy bytes (and may
// reallocate their block in place) only for such types; every other element
// is moved one by one with its move constructor and then destroyed.
//
// Every trivially copyable type qualifies. A class opts in where it is
// declared, with a member `static constexpr bool TRIVIALLY_RELOCATABLE`
// (which may depend on its template arguments), or, for a class that cannot
// be edited, by specialising `IsTriviallyRelocatable`. Only a class that
// holds no pointer into itself and registers its address nowhere may opt in:
// `std::string` with its inline buffer does not qualify, a unique owner of a
// heap block does. The member is inherited, so a derived class that adds
// such a pointer declares it false again.
#pragma once

#include "core/src/cxx/concepts.h"
#include "core/src/cxx/new.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/primitive.h"

namespace velk::core::marker {

namespace detail {
template <class T>
concept DeclaresTriviallyRelocatable = requires {
  { T::TRIVIALLY_RELOCATABLE } -> cxx::convertible_to<bool>;
};

template <class T> constexpr bool declared_trivially_relocatable() {
  if constexpr (DeclaresTriviallyRelocatable<T>)
    return T::TRIVIALLY_RELOCATABLE;
  else
    return false;
}
} // namespace detail

// Whether T may be relocated by copying its bytes. Specialise it (as a
// `cxx::bool_constant`) only for classes whose declaration cannot carry the
// member; cv-qualified and array types are never relocated by a container.
template <class T>
struct IsTriviallyRelocatable
    : cxx::bool_constant<cxx::is_trivially_copyable_v<T> ||
                         detail::declared_trivially_relocatable<T>()> {};

template <class T>
concept TriviallyRelocatable =
    cxx::is_object_v<T> && IsTriviallyRelocatable<cxx::remove_cv_t<T>>::value;

// The element types a container can relocate without a way to fail: by
// their bytes, or by a move constructor that cannot throw.
template <class T>
concept NothrowRelocatable =
    TriviallyRelocatable<T> || cxx::is_nothrow_move_constructible_v<T>;

// Moves the `count` live objects at `from` to the raw storage at `to` and
// ends their lives at `from`. The ranges may overlap. Never throws: a type
// that is not trivially relocatable is moved one object at a time by its
// noexcept move constructor, the source destroyed right after.
template <NothrowRelocatable T>
void relocate_n(T *from, usize count, T *to) noexcept {
  if (count == 0 || from == to)
    return;
  if constexpr (TriviallyRelocatable<T>) {
    __builtin_memmove(static_cast<void *>(to), static_cast<const void *>(from),
                      count * sizeof(T));
  } else if (to < from) {
    for (usize i = 0; i < count; ++i) {
      ::new (static_cast<void *>(to + i)) T(static_cast<T &&>(from[i]));
      from[i].~T();
    }
  } else {
    for (usize i = count; i-- > 0;) {
      ::new (static_cast<void *>(to + i)) T(static_cast<T &&>(from[i]));
      from[i].~T();
    }
  }
}

} // namespace velk::core::marker

namespace velk {
using core::marker::NothrowRelocatable;
using core::marker::TriviallyRelocatable;
} // namespace velk
