// The GCC unwinder, loaded on first use. The shared object does not need
// libgcc_s.so.1 at load time: a program that never unwinds never loads it.
// The first raise, resume, deletion or context query opens it with dlopen,
// preferring the copy the process already holds (a C++ program's), so that
// one unwinder serves the whole process, resolves every entry point the
// library calls at once, and publishes them; every later call is one
// acquire load and an indirect call. When the unwinder cannot be loaded the
// process ends with "fatal runtime error: failed to load the unwinder:
// {reason}, aborting".
//
//   _Unwind_Reason_Code code = unwind::posix::raise_exception(header);
#pragma once

#include <unwind.h>

#include "core/src/primitive.h"

namespace velk::std::sys::unwind::posix {

// The entry points of the unwinder the library calls, as resolved.
struct EntryPoints {
  _Unwind_Reason_Code (*raise_exception)(_Unwind_Exception *);
  void (*resume)(_Unwind_Exception *);
  void (*delete_exception)(_Unwind_Exception *);
  _Unwind_Ptr (*get_ip_info)(_Unwind_Context *, int *);
  void (*set_gr)(_Unwind_Context *, int, _Unwind_Word);
  void (*set_ip)(_Unwind_Context *, _Unwind_Ptr);
  void *(*get_language_specific_data)(_Unwind_Context *);
  _Unwind_Ptr (*get_region_start)(_Unwind_Context *);
  _Unwind_Ptr (*get_data_rel_base)(_Unwind_Context *);
  _Unwind_Ptr (*get_text_rel_base)(_Unwind_Context *);
};

namespace detail {

// Written only by load(); every member is stored and read with atomic
// accesses, so threads that race into load() store the same addresses
// without a data race. LOADED moves once from 0 to 1, with release order
// after the members.
extern constinit EntryPoints ENTRY_POINTS;
extern constinit u8 LOADED;

// Opens the unwinder and publishes its entry points; ends the process when
// it cannot.
[[gnu::cold]] void load();

template <typename F> [[nodiscard]] inline F entry(F EntryPoints::*member) {
  if (__atomic_load_n(&LOADED, __ATOMIC_ACQUIRE) == 0) [[unlikely]]
    load();
  return __atomic_load_n(&(ENTRY_POINTS.*member), __ATOMIC_RELAXED);
}

} // namespace detail

// Whether the entry points have been resolved in this process.
[[nodiscard]] inline bool loaded() {
  return __atomic_load_n(&detail::LOADED, __ATOMIC_ACQUIRE) != 0;
}

// The trampolines, one per entry point, each with the signature of the
// unwinder's function it calls (_Unwind_RaiseException, _Unwind_Resume, and
// so on). Inline, so that a raise adds no frame for the unwinder to walk.
inline _Unwind_Reason_Code raise_exception(_Unwind_Exception *exception) {
  return detail::entry(&EntryPoints::raise_exception)(exception);
}
inline void resume(_Unwind_Exception *exception) {
  detail::entry (&EntryPoints::resume)(exception);
}
inline void delete_exception(_Unwind_Exception *exception) {
  detail::entry (&EntryPoints::delete_exception)(exception);
}
inline _Unwind_Ptr get_ip_info(_Unwind_Context *context, int *ip_before_insn) {
  return detail::entry(&EntryPoints::get_ip_info)(context, ip_before_insn);
}
inline void set_gr(_Unwind_Context *context, int reg, _Unwind_Word value) {
  detail::entry (&EntryPoints::set_gr)(context, reg, value);
}
inline void set_ip(_Unwind_Context *context, _Unwind_Ptr ip) {
  detail::entry (&EntryPoints::set_ip)(context, ip);
}
inline void *get_language_specific_data(_Unwind_Context *context) {
  return detail::entry(&EntryPoints::get_language_specific_data)(context);
}
inline _Unwind_Ptr get_region_start(_Unwind_Context *context) {
  return detail::entry(&EntryPoints::get_region_start)(context);
}
inline _Unwind_Ptr get_data_rel_base(_Unwind_Context *context) {
  return detail::entry(&EntryPoints::get_data_rel_base)(context);
}
inline _Unwind_Ptr get_text_rel_base(_Unwind_Context *context) {
  return detail::entry(&EntryPoints::get_text_rel_base)(context);
}

} // namespace velk::std::sys::unwind::posix
