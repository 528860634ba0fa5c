// The one-word representation of `io::Error`: a machine word whose low two
// bits say which of four forms the rest of the word holds.
//
//   tag 0  constant message  address of a static `SimpleMessage` record
//   tag 1  custom error      address of a heap `Custom` record, plus 1
//   tag 2  OS error          error number (signed 32-bit) in bits 32-63
//   tag 3  bare kind         `ErrorKind` number in bits 32-39
//
// Bits 2-31 of the tag-2 and tag-3 forms are zero. Both record types are
// aligned to at least 4 bytes, so their addresses leave the tag bits free,
// and no form is the zero word: a result holding nothing or an error is the
// word alone, zero meaning success.
//
//   Repr r(ErrorData::os(2));
//   decode_repr(r.word()).code;  // 2
#pragma once

#include "core/src/cxx/bit.h"
#include "core/src/primitive.h"
#include "std/src/io/error/fwd.h"

namespace velk::std::io::error::repr_bitpacked {

inline constexpr usize TAG_MASK = 0b11;
inline constexpr usize TAG_SIMPLE_MESSAGE = 0b00;
inline constexpr usize TAG_CUSTOM = 0b01;
inline constexpr usize TAG_OS = 0b10;
inline constexpr usize TAG_SIMPLE = 0b11;

// Where the payload of the OS and bare-kind forms starts.
inline constexpr unsigned PAYLOAD_SHIFT = 32;

// The decoded form of an error word. Which member is live follows `tag`.
struct ErrorData {
  enum class Tag : u8 {
    SimpleMessage = TAG_SIMPLE_MESSAGE,
    Custom = TAG_CUSTOM,
    Os = TAG_OS,
    Simple = TAG_SIMPLE,
  };

  Tag tag;
  union {
    const SimpleMessage *simple_message;
    Custom *custom;
    RawOsError code;
    ErrorKind kind;
  };

  [[nodiscard]] static constexpr ErrorData os(RawOsError code) {
    ErrorData d{Tag::Os, {}};
    d.code = code;
    return d;
  }
  [[nodiscard]] static constexpr ErrorData simple(ErrorKind kind) {
    ErrorData d{Tag::Simple, {}};
    d.kind = kind;
    return d;
  }
  // `message` is a static record; it is never freed.
  [[nodiscard]] static constexpr ErrorData
  from_simple_message(const SimpleMessage &message) {
    ErrorData d{Tag::SimpleMessage, {}};
    d.simple_message = &message;
    return d;
  }
  // `custom` came from the allocation of a `Custom` record; the word made
  // from it owns the record.
  [[nodiscard]] static constexpr ErrorData from_custom(Custom *custom) {
    ErrorData d{Tag::Custom, {}};
    d.custom = custom;
    return d;
  }
};

// The packed word. It owns nothing itself: `io::Error` decides when a custom
// record is freed.
class Repr {
public:
  // Encodes `data` (`Repr::new`; `new` is a keyword). A custom record must
  // be aligned to at least 4 bytes, which its allocation guarantees.
  explicit Repr(ErrorData data) : bits(encode(data)) {}

  [[nodiscard]] usize word() const { return bits; }

  // The word of a value that `Repr(ErrorData)` produced earlier.
  [[nodiscard]] static Repr from_word(usize word) { return Repr(word, 0); }

private:
  constexpr Repr(usize word, int) : bits(word) {}

  [[nodiscard]] static usize encode(ErrorData data) {
    switch (data.tag) {
    case ErrorData::Tag::SimpleMessage:
      return cxx::bit_cast<usize>(data.simple_message) | TAG_SIMPLE_MESSAGE;
    case ErrorData::Tag::Custom:
      return cxx::bit_cast<usize>(data.custom) + TAG_CUSTOM;
    case ErrorData::Tag::Os:
      return (static_cast<usize>(static_cast<u32>(data.code))
              << PAYLOAD_SHIFT) |
             TAG_OS;
    case ErrorData::Tag::Simple:
      return (static_cast<usize>(static_cast<u8>(data.kind)) << PAYLOAD_SHIFT) |
             TAG_SIMPLE;
    }
    __builtin_unreachable();
  }

  usize bits;
};

// Decodes a word produced by `Repr(ErrorData)`.
[[nodiscard]] inline ErrorData decode_repr(usize word) {
  switch (word & TAG_MASK) {
  case TAG_SIMPLE_MESSAGE:
    return ErrorData::from_simple_message(
        *cxx::bit_cast<const SimpleMessage *>(word));
  case TAG_CUSTOM:
    return ErrorData::from_custom(cxx::bit_cast<Custom *>(word - TAG_CUSTOM));
  case TAG_OS:
    return ErrorData::os(
        static_cast<RawOsError>(static_cast<u32>(word >> PAYLOAD_SHIFT)));
  default:
    return ErrorData::simple(
        static_cast<ErrorKind>(static_cast<u8>(word >> PAYLOAD_SHIFT)));
  }
}

} // namespace velk::std::io::error::repr_bitpacked
