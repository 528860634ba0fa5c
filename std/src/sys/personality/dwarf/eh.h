// The reader of the language-specific data area (LSDA) of a compiled frame:
// its call-site table and action records, and the DWARF pointer encodings
// they use. Pure code over bytes; the personality routine feeds it what the
// unwinder reports for one frame.
//
//   EHContext cx{ip, func_start, text_base, data_base, unwind_context};
//   Result<EHAction, Malformed> a = eh::find_eh_action(lsda, cx);
#pragma once

#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "std/src/sys/personality/dwarf/reader.h"

namespace velk::std::sys::personality::dwarf::eh {

// Pointer-encoding bytes: the low nibble is the value format, bits 4-6 the
// application (what the value is relative to), bit 7 a final dereference.
inline constexpr u8 DW_EH_PE_omit = 0xff;
inline constexpr u8 DW_EH_PE_absptr = 0x00;

inline constexpr u8 DW_EH_PE_uleb128 = 0x01;
inline constexpr u8 DW_EH_PE_udata2 = 0x02;
inline constexpr u8 DW_EH_PE_udata4 = 0x03;
inline constexpr u8 DW_EH_PE_udata8 = 0x04;
inline constexpr u8 DW_EH_PE_sleb128 = 0x09;
inline constexpr u8 DW_EH_PE_sdata2 = 0x0a;
inline constexpr u8 DW_EH_PE_sdata4 = 0x0b;
inline constexpr u8 DW_EH_PE_sdata8 = 0x0c;

inline constexpr u8 DW_EH_PE_pcrel = 0x10;
inline constexpr u8 DW_EH_PE_textrel = 0x20;
inline constexpr u8 DW_EH_PE_datarel = 0x30;
inline constexpr u8 DW_EH_PE_funcrel = 0x40;
inline constexpr u8 DW_EH_PE_aligned = 0x50;

inline constexpr u8 DW_EH_PE_indirect = 0x80;

// A table the reader cannot decode: an unknown format or application, a
// base that the format cannot be applied to, or bytes that run out.
struct Malformed {
  friend constexpr bool operator==(Malformed, Malformed) { return true; }
};

// What one frame wants done with an exception at its instruction address.
enum class EHActionKind : u8 {
  None,      // no landing pad for this call site
  Cleanup,   // a landing pad that cleans up and resumes
  Catch,     // a landing pad that catches
  Filter,    // a landing pad behind a filter (a list of allowed types)
  Terminate, // the address is not covered by the call-site table
};

struct EHAction {
  EHActionKind kind;
  // The landing pad's address for Cleanup, Catch and Filter; 0 otherwise.
  usize landing_pad;

  friend constexpr bool operator==(const EHAction &,
                                   const EHAction &) = default;
};

// What the reader knows about the frame besides its table. The two bases
// come from callbacks because the unwinder computes them on demand, and most
// tables never ask for them.
struct EHContext {
  usize ip;         // an address inside the call instruction
  usize func_start; // start of the frame's function (its region)
  usize (*get_text_start)(void *env);
  usize (*get_data_start)(void *env);
  void *env; // handed to both callbacks (the unwind context)
};

// Reads a value of the format in `encoding`'s low nibble (the application
// bits are ignored). Malformed for an unknown format or a short table.
[[nodiscard]] Result<usize, Malformed> read_encoded_offset(DwarfReader &reader,
                                                           u8 encoding);

// Reads a pointer: the value of `encoding`'s format added (wrapping) to the
// base its application names, then dereferenced when DW_EH_PE_indirect is
// set. A missing base (absolute or aligned application, or a callback that
// returned 0) takes only the absptr format, read as a raw 8-byte address.
// DW_EH_PE_omit is not a pointer encoding and is malformed here.
[[nodiscard]] Result<usize, Malformed>
read_encoded_pointer(DwarfReader &reader, const EHContext &context,
                     u8 encoding);

// Decides the action for `context.ip` from the table at the reader's
// position; a frame without a table (None) gets None. The reader is left
// after the last record read, with its high-water mark past every byte the
// decision depended on.
[[nodiscard]] Result<EHAction, Malformed>
find_eh_action(Option<DwarfReader &> lsda, const EHContext &context);

} // namespace velk::std::sys::personality::dwarf::eh
