// The reader of the language-specific data area of a compiled frame.
//
// Layout of the area, as compilers emit it for the Itanium exception ABI:
//
//   u8       landing-pad base encoding (omit: the function start)
//   pointer  landing-pad base, in that encoding, unless omitted
//   u8       type-table encoding (omit: no type table)
//   uleb128  type-table offset, unless omitted; the table is never read here
//   u8       call-site encoding
//   uleb128  length in bytes of the call-site table that follows
//   records  start, length, landing pad (offsets from the function start,
//            the first two, and from the landing-pad base, the third) and an
//            action entry (uleb128, 1 + the offset of the first action
//            record, 0 for none), sorted by start
//   actions  pairs of sleb128 (type index, offset to the next record)
//
// Only the type index of the first action record matters: its sign tells a
// catch (positive) from a filter, a list of allowed types (negative); 0 is
// a cleanup.
#include "std/src/sys/personality/dwarf/eh.h"

namespace velk::std::sys::personality::dwarf::eh {

template <class T> static Result<T, Malformed> need(Option<T> v) {
  if (v.is_none())
    return Err(Malformed{});
  return Ok(*v);
}

Result<usize, Malformed> read_encoded_offset(DwarfReader &reader, u8 encoding) {
  switch (encoding & 0x0f) {
  case DW_EH_PE_absptr:
  case DW_EH_PE_udata8:
  case DW_EH_PE_sdata8:
    return need(reader.read_le(8));
  case DW_EH_PE_uleb128:
    return need(reader.read_uleb128());
  case DW_EH_PE_udata2:
    return need(reader.read_le(2));
  case DW_EH_PE_udata4:
    return need(reader.read_le(4));
  case DW_EH_PE_sleb128: {
    VELK_TRY_ASSIGN(i64 v, need(reader.read_sleb128()));
    return Ok(static_cast<usize>(v));
  }
  case DW_EH_PE_sdata2: {
    VELK_TRY_ASSIGN(u64 v, need(reader.read_le(2)));
    return Ok(static_cast<usize>(static_cast<i16>(static_cast<u16>(v))));
  }
  case DW_EH_PE_sdata4: {
    VELK_TRY_ASSIGN(u64 v, need(reader.read_le(4)));
    return Ok(static_cast<usize>(static_cast<i32>(static_cast<u32>(v))));
  }
  default:
    return Err(Malformed{});
  }
}

Result<usize, Malformed> read_encoded_pointer(DwarfReader &reader,
                                              const EHContext &context,
                                              u8 encoding) {
  if (encoding == DW_EH_PE_omit)
    return Err(Malformed{});

  usize base = 0;
  switch (encoding & 0x70) {
  case DW_EH_PE_absptr:
    break;
  case DW_EH_PE_pcrel:
    base = reader.ptr;
    break;
  case DW_EH_PE_textrel:
    base = context.get_text_start(context.env);
    break;
  case DW_EH_PE_datarel:
    base = context.get_data_start(context.env);
    break;
  case DW_EH_PE_funcrel:
    if (context.func_start == 0)
      return Err(Malformed{});
    base = context.func_start;
    break;
  case DW_EH_PE_aligned: {
    constexpr usize ALIGN = 8;
    const usize aligned = (reader.ptr + (ALIGN - 1)) & ~(ALIGN - 1);
    if (aligned < reader.ptr)
      return Err(Malformed{});
    reader.ptr = aligned;
    break;
  }
  default:
    return Err(Malformed{});
  }

  usize value;
  if (base == 0) {
    if ((encoding & 0x0f) != DW_EH_PE_absptr)
      return Err(Malformed{});
    VELK_TRY_ASSIGN(value, need(reader.read_le(8)));
  } else {
    VELK_TRY_ASSIGN(usize offset, read_encoded_offset(reader, encoding));
    value = base + offset;
  }

  if (encoding & DW_EH_PE_indirect) {
    VELK_TRY_ASSIGN(value, need(reader.peek_le(value, 8)));
  }
  return Ok(value);
}

// The type index of the action record at `at`, read under the bounds of the
// table's reader, whose high-water mark it keeps up to date.
static Result<i64, Malformed> read_type_index(DwarfReader &table, usize at) {
  DwarfReader action(at, table.lo, table.hi);
  Option<i64> index = action.read_sleb128();
  if (action.high_water > table.high_water)
    table.high_water = action.high_water;
  return need(index);
}

Result<EHAction, Malformed> find_eh_action(Option<DwarfReader &> lsda,
                                           const EHContext &context) {
  if (lsda.is_none())
    return Ok(EHAction{EHActionKind::None, 0});
  DwarfReader &reader = *lsda;
  const usize func_start = context.func_start;
  const usize ip = context.ip;

  VELK_TRY_ASSIGN(u8 start_encoding, need(reader.read_u8()));
  usize lpad_base = func_start;
  if (start_encoding != DW_EH_PE_omit) {
    VELK_TRY_ASSIGN(lpad_base,
                    read_encoded_pointer(reader, context, start_encoding));
  }

  VELK_TRY_ASSIGN(u8 ttype_encoding, need(reader.read_u8()));
  if (ttype_encoding != DW_EH_PE_omit)
    VELK_TRY(need(reader.read_uleb128()));

  VELK_TRY_ASSIGN(u8 call_site_encoding, need(reader.read_u8()));
  VELK_TRY_ASSIGN(u64 call_site_table_len, need(reader.read_uleb128()));
  const usize action_table = reader.ptr + call_site_table_len;
  if (action_table < reader.ptr)
    return Err(Malformed{});

  while (reader.ptr < action_table) {
    VELK_TRY_ASSIGN(usize cs_start,
                    read_encoded_offset(reader, call_site_encoding));
    VELK_TRY_ASSIGN(usize cs_len,
                    read_encoded_offset(reader, call_site_encoding));
    VELK_TRY_ASSIGN(usize cs_lpad,
                    read_encoded_offset(reader, call_site_encoding));
    VELK_TRY_ASSIGN(u64 cs_action, need(reader.read_uleb128()));
    // The records are sorted by start: once the address lies before one,
    // no later record covers it.
    if (ip < func_start + cs_start)
      break;
    if (ip >= func_start + cs_start + cs_len)
      continue;
    if (cs_lpad == 0)
      return Ok(EHAction{EHActionKind::None, 0});
    const usize lpad = lpad_base + cs_lpad;
    if (cs_action == 0)
      return Ok(EHAction{EHActionKind::Cleanup, lpad});
    VELK_TRY_ASSIGN(i64 type_index,
                    read_type_index(reader, action_table + (cs_action - 1)));
    if (type_index == 0)
      return Ok(EHAction{EHActionKind::Cleanup, lpad});
    if (type_index > 0)
      return Ok(EHAction{EHActionKind::Catch, lpad});
    return Ok(EHAction{EHActionKind::Filter, lpad});
  }
  return Ok(EHAction{EHActionKind::Terminate, 0});
}

} // namespace velk::std::sys::personality::dwarf::eh
