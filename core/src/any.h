// Type identity and type-erased values without run-time type information:
// `TypeId`, the operation table `AnyVTable`, the borrowed `AnyRef` and the
// owned `RawAny`.
//
//   AnyRef r = ...;                       // from BoxAny::as_ref() or a payload
//   if (const String *s = r.downcast_ref<String>()) use(*s);
//   r.is<Str>();                          // compares TypeId::of<Str>()
//
// A `TypeId` is 128 bits derived from the type's name as the compiler spells
// it. A type the spelled name may not tell apart from another one (a member
// of an anonymous namespace, a lambda, an unnamed or function-local class)
// additionally carries the address of a constant of its translation unit:
// such a type is then never equal to a type of another translation unit,
// even one of the same spelling. GCC spells a function-local class with its
// function ("f()::Local"); clang spells it as a bare name, so there a bare
// name is looked at once more through the spelling of a declaration of the
// type, which clang writes with its full scope. A class of the global
// namespace thus has one identity in every unit. Nothing here leaves a
// weak, unique or exported symbol per type in the caller's object:
// the tables and helper functions have internal linkage, like the tables
// behind format strings, so a plug-in that boxes values can be unloaded.
// Identities agree between objects built by one compiler; across compilers
// they agree for class types whose name spells no built-in type.
#pragma once

#include "core/src/cxx/bit.h"
#include "core/src/cxx/cstddef.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/primitive.h"

namespace velk::core::any {

class TypeId;

namespace detail {

// The signature of this function for T, whose bracketed part spells T.
template <class T> constexpr const char *signature() {
  return __PRETTY_FUNCTION__;
}

struct Name {
  const char *text;
  usize len;
};

constexpr bool starts_with(const char *s, usize len, const char *prefix) {
  for (usize i = 0; prefix[i] != 0; ++i)
    if (i >= len || s[i] != prefix[i])
      return false;
  return true;
}

constexpr usize length_of(const char *s) {
  usize n = 0;
  while (s[n] != 0)
    ++n;
  return n;
}

// The spelling of a template argument inside a signature: after "T = "
// (GCC writes "[with T = ...]", clang "[T = ...]", and the same with the
// parameter's own name) up to the closing bracket at the end.
constexpr Name argument_of(const char *s, const char *param) {
  usize n = length_of(s);
  usize start = 0;
  for (usize i = 0; i + 4 <= n; ++i) {
    if (s[i] == param[0] && starts_with(s + i + 1, n - i - 1, " = ")) {
      start = i + 4;
      break;
    }
  }
  usize end = n;
  if (end > start && s[end - 1] == ']')
    --end;
  return Name{s + start, end - start};
}

template <class T> constexpr Name name_of() {
  return argument_of(signature<T>(), "T");
}

// Whether the spelling names something of an anonymous namespace, a lambda,
// an unnamed class or a function's scope.
constexpr bool has_local_marker(Name name) {
  constexpr const char *MARKERS[] = {"{anonymous}", "(anonymous", "<lambda",
                                     "(lambda",     "<unnamed",   "(unnamed",
                                     ")::"};
  for (usize i = 0; i < name.len; ++i)
    for (const char *m : MARKERS)
      if (starts_with(name.text + i, name.len - i, m))
        return true;
  return false;
}

#if defined(__clang__)
// Clang spells a type without the functions that enclose it: "Local" for a
// class local to a function, "Local::Inner" for a class nested in it. Any
// identifier of a type's spelling may therefore start a function's scope,
// and only a spelling made of built-in words is plain. A declaration, on
// the other hand, clang spells with its full scope ("&f()::Local::operator="
// for the copy assignment of a local class), so a class is told apart by the
// spelling of its copy or move assignment and an enumeration by that of its
// zero enumerator. The template arguments inside such a spelling are types
// again, spelled as types. A class template specialisation over types is
// decided by its arguments, since no class template is local. Whatever these
// cannot decide counts as local.

constexpr bool is_ident_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_';
}

constexpr bool equals(const char *s, usize len, const char *word) {
  return length_of(word) == len && starts_with(s, len, word);
}

// Words that may stand unqualified in a spelled name without naming a
// class of the program.
constexpr bool is_keyword(const char *s, usize len) {
  constexpr const char *WORDS[] = {
      "void",     "bool",     "char",     "signed",   "unsigned", "short",
      "int",      "long",     "float",    "double",   "wchar_t",  "char8_t",
      "char16_t", "char32_t", "__int128", "const",    "volatile", "true",
      "false",    "decltype", "nullptr",  "_Float16", "__bf16",   "_BitInt"};
  for (const char *w : WORDS)
    if (equals(s, len, w))
      return true;
  return false;
}

// Whether the spelling holds an identifier other than a built-in word at
// template-argument depth `min_depth` or deeper. Unbalanced angle brackets
// count as such an identifier.
constexpr bool has_identifier(Name name, usize min_depth) {
  usize depth = 0;
  usize i = 0;
  while (i < name.len) {
    char c = name.text[i];
    if (c == '<') {
      ++depth;
      ++i;
      continue;
    }
    if (c == '>') {
      if (depth == 0)
        return true;
      --depth;
      ++i;
      continue;
    }
    if (!is_ident_char(c)) {
      ++i;
      continue;
    }
    usize begin = i;
    while (i < name.len && is_ident_char(name.text[i]))
      ++i;
    if (c >= '0' && c <= '9')
      continue; // a number, such as a template argument
    if (depth >= min_depth && !is_keyword(name.text + begin, i - begin))
      return true;
  }
  return depth != 0;
}

template <auto V> constexpr const char *value_signature() {
  return __PRETTY_FUNCTION__;
}

template <auto V> constexpr Name value_name() {
  return argument_of(value_signature<V>(), "V");
}

// Whether a declaration spelled `name` belongs to a namespace, through
// classes whose template arguments are all built-in: then its spelling is
// its own.
constexpr bool is_namespace_declaration(Name name) {
  return name.len > 0 && name.text[0] != '(' && !has_local_marker(name) &&
         !has_identifier(name, 1);
}

// Whether a spelling ends in a template-argument list and the template's
// name before it holds no other list.
constexpr bool ends_in_plain_argument_list(Name name) {
  if (name.len == 0 || name.text[name.len - 1] != '>')
    return false;
  usize depth = 0;
  for (usize i = name.len; i-- > 0;) {
    char c = name.text[i];
    if (c == '>') {
      ++depth;
    } else if (c == '<' && --depth == 0) {
      for (usize j = 0; j < i; ++j)
        if (name.text[j] == '<' || name.text[j] == '>')
          return false;
      return true;
    }
  }
  return false;
}

template <class T> constexpr bool is_local_type();

template <class T> struct TypeArguments {
  static constexpr bool MATCHED = false;
};
template <template <class...> class W, class... A>
struct TypeArguments<W<A...>> {
  static constexpr bool MATCHED = true;
  static constexpr bool LOCAL = (is_local_type<A>() || ...);
};

template <class T>
concept CopyAssignable = requires {
  static_cast<T &(T::*)(const T &)>(&T::operator=);
};
template <class T>
concept MoveAssignable = requires {
  static_cast<T &(T::*)(T &&)>(&T::operator=);
};

template <class T> constexpr bool is_local_type() {
  using U = cxx::remove_cv_t<T>;
  constexpr Name name = name_of<U>();
  if (has_local_marker(name))
    return true;
  if (!has_identifier(name, 0))
    return false;
  if constexpr (cxx::is_pointer_v<U>) {
    return is_local_type<cxx::remove_pointer_t<U>>();
  } else if constexpr (cxx::is_reference_v<U>) {
    return is_local_type<cxx::remove_reference_t<U>>();
  } else if constexpr (cxx::is_array_v<U>) {
    return is_local_type<cxx::remove_extent_t<U>>();
  } else if constexpr (TypeArguments<U>::MATCHED) {
    return !ends_in_plain_argument_list(name) || TypeArguments<U>::LOCAL;
  } else if constexpr (cxx::is_enum_v<U>) {
    return !is_namespace_declaration(value_name<U{}>());
  } else if constexpr (CopyAssignable<U>) {
    return !is_namespace_declaration(
        value_name<static_cast<U &(U::*)(const U &)>(&U::operator=)>());
  } else if constexpr (MoveAssignable<U>) {
    return !is_namespace_declaration(
        value_name<static_cast<U &(U::*)(U &&)>(&U::operator=)>());
  } else {
    return true;
  }
}
#endif

// Whether the spelling of T may not single it out across translation units:
// see the file comment.
template <class T> constexpr bool is_local_spelling() {
#if defined(__clang__)
  return is_local_type<T>();
#else
  return has_local_marker(name_of<T>());
#endif
}

// Two independent 64-bit FNV-1a hashes of the spelling.
struct NameHash {
  u64 high;
  u64 low;
  bool local;
};

template <class T> constexpr NameHash hash_of() {
  Name name = name_of<T>();
  u64 a = 0xcbf29ce484222325u;
  u64 b = 0x84222325cbf29ce4u;
  for (usize i = 0; i < name.len; ++i) {
    u8 byte = static_cast<u8>(name.text[i]);
    a = (a ^ byte) * 0x100000001b3u;
    b = (b ^ static_cast<u8>(byte + 0x5b)) * 0x1000000001b3u;
  }
  b ^= name.len;
  return NameHash{a, b, is_local_spelling<T>()};
}

// A constant of the calling translation unit per type; its address tells
// types of local spelling apart.
template <class T> static constexpr char TU_TAG = 0;

} // namespace detail

// The identity of a type, comparable for equality.
class TypeId {
public:
  // The identity of T, ignoring const and volatile.
  template <class T> [[nodiscard, gnu::always_inline]] static TypeId of() {
    using U = cxx::remove_cv_t<T>;
    constexpr detail::NameHash h = detail::hash_of<U>();
    if constexpr (h.local)
      return TypeId(h.high, h.low ^ cxx::bit_cast<usize>(&detail::TU_TAG<U>));
    else
      return TypeId(h.high, h.low);
  }

  [[nodiscard]] constexpr u64 high() const { return t0; }
  [[nodiscard]] constexpr u64 low() const { return t1; }

  friend constexpr bool operator==(const TypeId &, const TypeId &) = default;

private:
  constexpr TypeId(u64 high, u64 low) : t0(high), t1(low) {}

  u64 t0;
  u64 t1;
};
static_assert(sizeof(TypeId) == 16);

// The operations of a type-erased owned value, in this fixed order:
// compiled code and other copies of the library read it.
struct AnyVTable {
  // Destroys the value at `data` and frees its block.
  void (*drop)(void *data);
  usize size;
  usize align;
  TypeId (*type_id)();
};
static_assert(sizeof(AnyVTable) == 4 * sizeof(void *));
static_assert(offsetof(AnyVTable, drop) == 0);
static_assert(offsetof(AnyVTable, size) == sizeof(void *));
static_assert(offsetof(AnyVTable, align) == 2 * sizeof(void *));
static_assert(offsetof(AnyVTable, type_id) == 3 * sizeof(void *));

namespace detail {
template <class T> static TypeId type_id_fn() { return TypeId::of<T>(); }
} // namespace detail

// A borrowed type-erased value: its address and its table.
struct AnyRef {
  const void *data;
  const AnyVTable *vtable;

  [[nodiscard]] TypeId type_id() const { return vtable->type_id(); }
  // Whether the value is a T.
  template <class T> [[nodiscard]] bool is() const {
    return type_id() == TypeId::of<T>();
  }
  // The value as a T, or null when it is not one.
  template <class T> [[nodiscard]] const T *downcast_ref() const {
    return is<T>() ? static_cast<const T *>(data) : nullptr;
  }
};
static_assert(sizeof(AnyRef) == 2 * sizeof(void *));
static_assert(offsetof(AnyRef, data) == 0);
static_assert(offsetof(AnyRef, vtable) == sizeof(void *));

// An owned type-erased value as two raw words, as it crosses the C ABI. It
// owns nothing by itself: whoever holds it must hand it on or drop it
// through `vtable->drop` (alloc/src/boxed/any.h wraps it). A null table
// means no value.
struct RawAny {
  void *data;
  const AnyVTable *vtable;

  [[nodiscard]] AnyRef as_ref() const { return AnyRef{data, vtable}; }
};
static_assert(sizeof(RawAny) == 2 * sizeof(void *));
static_assert(offsetof(RawAny, data) == 0);
static_assert(offsetof(RawAny, vtable) == sizeof(void *));

} // namespace velk::core::any
