// `CowStr`: text that is either borrowed or owned, as the lossy conversions
// return it (borrowed when the input needed no change).
//
//   CowStr s = String::from_utf8_lossy(bytes);
//   if (s.is_borrowed()) ...          // nothing was allocated
//   String owned = cxx::move(s).into_owned();
#pragma once

#include "alloc/src/string.h"
#include "core/src/cxx/utility.h"
#include "core/src/str/str.h"

namespace velk::alloc::borrow {

class CowStr {
public:
  [[nodiscard]] static CowStr borrowed(Str s) { return CowStr(s); }
  [[nodiscard]] static CowStr owned(string::String &&s) {
    return CowStr(cxx::move(s));
  }

  [[nodiscard]] bool is_borrowed() const { return !is_owned_flag; }
  [[nodiscard]] bool is_owned() const { return is_owned_flag; }
  [[nodiscard]] Str as_str() const {
    return is_owned_flag ? own.as_str() : view;
  }
  // The text as an owned string, copying it when borrowed.
  [[nodiscard]] string::String into_owned() && {
    return is_owned_flag ? cxx::move(own) : string::String::from(view);
  }

  friend bool operator==(const CowStr &a, Str b) { return a.as_str() == b; }

private:
  explicit CowStr(Str s) : view(s), is_owned_flag(false) {}
  explicit CowStr(string::String &&s)
      : own(cxx::move(s)), is_owned_flag(true) {}

  Str view;
  string::String own;
  bool is_owned_flag;
};

} // namespace velk::alloc::borrow

namespace velk {
using alloc::borrow::CowStr;
} // namespace velk
