// Texts of the integer parsing and conversion errors.
#include "core/src/num/error.h"

#include "core/src/result.h"

namespace velk::core::num {

Str ParseIntError::description() const {
  switch (error_kind) {
  case IntErrorKind::Empty:
    return "cannot parse integer from empty string";
  case IntErrorKind::InvalidDigit:
    return "invalid digit found in string";
  case IntErrorKind::PosOverflow:
    return "number too large to fit in target type";
  case IntErrorKind::NegOverflow:
    return "number too small to fit in target type";
  case IntErrorKind::Zero:
    return "number would be zero for non-zero type";
  }
  return "";
}

} // namespace velk::core::num

namespace velk::core::fmt {

static Str kind_name(core::num::IntErrorKind k) {
  switch (k) {
  case core::num::IntErrorKind::Empty:
    return "Empty";
  case core::num::IntErrorKind::InvalidDigit:
    return "InvalidDigit";
  case core::num::IntErrorKind::PosOverflow:
    return "PosOverflow";
  case core::num::IntErrorKind::NegOverflow:
    return "NegOverflow";
  case core::num::IntErrorKind::Zero:
    return "Zero";
  }
  return "";
}

Result Debug<core::num::IntErrorKind>::fmt(const core::num::IntErrorKind &k,
                                           Formatter &f) {
  return f.write_str(kind_name(k));
}

Result Display<core::num::ParseIntError>::fmt(const core::num::ParseIntError &e,
                                              Formatter &f) {
  return f.pad(e.description());
}

// The debug forms of a struct with one field and of a tuple with one
// field, as the debug builders write them: on one line, or in alternate
// form one field per line indented by four spaces with a trailing comma.
Result Debug<core::num::ParseIntError>::fmt(const core::num::ParseIntError &e,
                                            Formatter &f) {
  if (f.alternate()) {
    VELK_TRY(f.write_str("ParseIntError {\n    kind: "));
    VELK_TRY(f.write_str(kind_name(e.kind())));
    return f.write_str(",\n}");
  }
  VELK_TRY(f.write_str("ParseIntError { kind: "));
  VELK_TRY(f.write_str(kind_name(e.kind())));
  return f.write_str(" }");
}

Result
Display<core::num::TryFromIntError>::fmt(const core::num::TryFromIntError &,
                                         Formatter &f) {
  return f.pad("out of range integral type conversion attempted");
}

Result
Debug<core::num::TryFromIntError>::fmt(const core::num::TryFromIntError &,
                                       Formatter &f) {
  if (f.alternate())
    return f.write_str("TryFromIntError(\n    (),\n)");
  return f.write_str("TryFromIntError(())");
}

} // namespace velk::core::fmt
