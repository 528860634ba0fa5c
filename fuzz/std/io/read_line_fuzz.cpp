// read_until and read_line over a buffered reader that hands out the input
// in chunks of a chosen size, and over a BufReader (whose own read_until
// and read_line run) of the same capacity reading from it, checked against
// the definition: read_until pieces reassemble the input, each ending at
// the delimiter but the last; read_line keeps exactly the lines the
// reference validator accepts and leaves the string untouched at the first
// one it rejects.
//
// Input: byte 0 picks the chunk size (1 to 16), byte 1 the delimiter, the
// rest is the stream.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_input.h"
#include "std/src/io/buffered/bufreader.h"
#include "std/src/io/protocols.h"
#include "tests/support/utf8_reference.h"

namespace {

namespace io = velk::std::io;
using velk::Slice;
using velk::u8;
using velk::usize;

class Chunked : public io::Read<Chunked>, public io::BufRead<Chunked> {
public:
  Chunked(const u8 *p, usize n, usize c) : data(p), size(n), chunk(c) {}
  io::Result<usize> read(Slice<u8> out) {
    VELK_TRY_ASSIGN(Slice<const u8> avail, fill_buf());
    usize n = out.len() < avail.len() ? out.len() : avail.len();
    if (n != 0)
      std::memcpy(out.as_ptr(), avail.as_ptr(), n);
    consume(n);
    return velk::Ok(n);
  }
  io::Result<Slice<const u8>> fill_buf() {
    usize left = size - pos;
    usize n = left < chunk ? left : chunk;
    return velk::Ok(Slice<const u8>(data + pos, n));
  }
  void consume(usize n) { pos += n; }

private:
  const u8 *data;
  usize size, chunk;
  usize pos = 0;
};

template <class Make>
void check_read_until(Make make, const u8 *data, usize size, u8 delim) {
  auto r = make();
  std::string joined;
  for (;;) {
    io::ByteVec piece;
    auto n = r.read_until(delim, piece);
    if (n.is_err() || n.value_ref() != piece.len())
      __builtin_trap();
    if (piece.len() == 0)
      break;
    std::string s(reinterpret_cast<const char *>(piece.as_ptr()), piece.len());
    // No piece holds the delimiter before its end; only the last may lack
    // it.
    usize first = s.find(static_cast<char>(delim));
    bool last = joined.size() + s.size() == size;
    if ((first != std::string::npos && first != s.size() - 1) ||
        (first == std::string::npos && !last))
      __builtin_trap();
    joined += s;
  }
  if (joined.size() != size || std::memcmp(joined.data(), data, size) != 0)
    __builtin_trap();
}

template <class Make>
void check_read_line(Make make, const u8 *data, usize size) {
  auto r = make();
  usize at = 0;
  for (;;) {
    io::String line = io::String::from("^");
    auto n = r.read_line(line);
    const u8 *end =
        static_cast<const u8 *>(std::memchr(data + at, '\n', size - at));
    usize want =
        end == nullptr ? size - at : static_cast<usize>(end - (data + at)) + 1;
    bool valid = velk_test::utf8_ref::validate(data + at, want).ok;
    if (n.is_err()) {
      if (valid || line.len() != 1 ||
          n.error_ref().kind() != io::ErrorKind::InvalidData)
        __builtin_trap();
      break;
    }
    if (!valid || n.value_ref() != want || line.len() != want + 1 ||
        std::memcmp(line.as_ptr() + 1, data + at, want) != 0)
      __builtin_trap();
    if (want == 0)
      break;
    at += want;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t len) {
  usize chunk = 1 + velk_fuzz::read_le(input, len, 0, 1) % 16;
  u8 delim = static_cast<u8>(velk_fuzz::read_le(input, len, 1, 1));
  // A valid pointer even for an empty stream: the C string functions below
  // take none other.
  static const u8 NO_BYTES[1] = {0};
  const u8 *data = len > 2 ? input + 2 : NO_BYTES;
  usize size = len > 2 ? len - 2 : 0;

  check_read_until([&] { return Chunked(data, size, chunk); }, data, size,
                   delim);
  check_read_line([&] { return Chunked(data, size, chunk); }, data, size);
  check_read_until(
      [&] { return io::BufReader<Chunked>(chunk, Chunked(data, size, chunk)); },
      data, size, delim);
  check_read_line(
      [&] { return io::BufReader<Chunked>(chunk, Chunked(data, size, chunk)); },
      data, size);
  return 0;
}
