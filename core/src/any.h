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
// function ("f()::Local"); clang spells it as a bare name, so under clang a
// name with an unqualified component (a class of the global namespace
// included) is treated as local as well. Nothing here
// leaves a weak, unique or exported symbol per type in the caller's object:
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

// T's spelling inside signature<T>(): after "T = " (GCC writes "[with T =
// ...]", clang "[T = ...]") up to the closing bracket at the end.
template <class T> constexpr Name name_of() {
  const char *s = signature<T>();
  usize n = length_of(s);
  usize start = 0;
  for (usize i = 0; i + 4 <= n; ++i) {
    if (starts_with(s + i, n - i, "T = ")) {
      start = i + 4;
      break;
    }
  }
  usize end = n;
  if (end > start && s[end - 1] == ']')
    --end;
  return Name{s + start, end - start};
}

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

// Whether the spelling may not single out the type across translation
// units: see the file comment.
constexpr bool is_local_spelling(Name name) {
  constexpr const char *MARKERS[] = {"{anonymous}", "(anonymous", "<lambda",
                                     "(lambda",     "<unnamed",   "(unnamed",
                                     ")::"};
  for (usize i = 0; i < name.len; ++i)
    for (const char *m : MARKERS)
      if (starts_with(name.text + i, name.len - i, m))
        return true;
#if defined(__clang__)
  // An identifier neither qualified nor qualifying: a class of the global
  // namespace, or one local to a function that clang spells without it.
  usize i = 0;
  while (i < name.len) {
    char c = name.text[i];
    if (!is_ident_char(c)) {
      ++i;
      continue;
    }
    usize begin = i;
    while (i < name.len && is_ident_char(name.text[i]))
      ++i;
    if (c >= '0' && c <= '9')
      continue; // a number, such as a template argument
    bool qualified = begin >= 2 && name.text[begin - 1] == ':' &&
                     name.text[begin - 2] == ':';
    bool qualifying =
        i + 1 < name.len && name.text[i] == ':' && name.text[i + 1] == ':';
    if (!qualified && !qualifying && !is_keyword(name.text + begin, i - begin))
      return true;
  }
#endif
  return false;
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
  return NameHash{a, b, is_local_spelling(name)};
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
