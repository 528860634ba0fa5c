// A slow, obvious UTF-8 validator and chunker for tests and fuzz targets,
// built from the definition rather than from the library's tables: a
// sequence is valid when it decodes, by the bit patterns alone, to a scalar
// value in its shortest form; a prefix could still become valid when some
// scalar value's encoding starts with it, which is looked up in sets made
// by encoding every scalar value once.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velk_test::utf8_ref {

// The encoding of scalar value c.
inline std::vector<uint8_t> encode(uint32_t c) {
  if (c < 0x80)
    return {static_cast<uint8_t>(c)};
  if (c < 0x800)
    return {static_cast<uint8_t>(0xC0 | (c >> 6)),
            static_cast<uint8_t>(0x80 | (c & 0x3F))};
  if (c < 0x10000)
    return {static_cast<uint8_t>(0xE0 | (c >> 12)),
            static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<uint8_t>(0x80 | (c & 0x3F))};
  return {static_cast<uint8_t>(0xF0 | (c >> 18)),
          static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F)),
          static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)),
          static_cast<uint8_t>(0x80 | (c & 0x3F))};
}

inline bool is_scalar(uint32_t c) {
  return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// Proper prefixes (1 to 3 bytes) of the encodings of all scalar values.
struct Prefixes {
  std::bitset<256> one;
  std::bitset<65536> two;
  std::unique_ptr<std::bitset<(1u << 24)>> three =
      std::make_unique<std::bitset<(1u << 24)>>();
};

inline const Prefixes &prefixes() {
  static const Prefixes p = [] {
    Prefixes out;
    for (uint32_t c = 0x80; c <= 0x10FFFF; ++c) {
      if (!is_scalar(c))
        continue;
      std::vector<uint8_t> e = encode(c);
      out.one.set(e[0]);
      if (e.size() > 2)
        out.two.set((e[0] << 8) | e[1]);
      if (e.size() > 3)
        out.three->set((e[0] << 16) | (e[1] << 8) | e[2]);
    }
    return out;
  }();
  return p;
}

inline bool is_proper_prefix(const uint8_t *p, size_t k) {
  const Prefixes &s = prefixes();
  if (k == 1)
    return s.one.test(p[0]);
  if (k == 2)
    return s.two.test((p[0] << 8) | p[1]);
  return s.three->test((p[0] << 16) | (p[1] << 8) | p[2]);
}

// Whether p[0..len) is exactly the shortest encoding of a scalar value.
inline bool is_complete(const uint8_t *p, size_t len) {
  static const uint8_t lead_mask[] = {0, 0x80, 0xE0, 0xF0, 0xF8};
  static const uint8_t lead_bits[] = {0, 0x00, 0xC0, 0xE0, 0xF0};
  if ((p[0] & lead_mask[len]) != lead_bits[len])
    return false;
  uint32_t c = p[0] & static_cast<uint8_t>(~lead_mask[len]);
  for (size_t k = 1; k < len; ++k) {
    if ((p[k] & 0xC0) != 0x80)
      return false;
    c = (c << 6) | (p[k] & 0x3F);
  }
  size_t shortest = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  return is_scalar(c) && shortest == len;
}

// What happens at position i: the length of a valid sequence (error 0), or
// the error with its length (std::nullopt for input that ends inside a
// sequence that could still be valid).
struct Step {
  size_t valid_len = 0;
  std::optional<uint8_t> error_len;
};

inline Step step_at(const uint8_t *p, size_t n, size_t i) {
  for (size_t len = 1; len <= 4 && i + len <= n; ++len)
    if (is_complete(p + i, len))
      return Step{len, std::nullopt};
  size_t k = 0;
  for (size_t len = 1; len <= 3 && i + len <= n; ++len)
    if (is_proper_prefix(p + i, len))
      k = len;
  if (k > 0 && i + k == n)
    return Step{0, std::nullopt};
  return Step{0, static_cast<uint8_t>(k == 0 ? 1 : k)};
}

struct Result {
  bool ok;
  size_t valid_up_to;
  std::optional<uint8_t> error_len;
};

inline Result validate(const uint8_t *p, size_t n) {
  size_t i = 0;
  while (i < n) {
    Step s = step_at(p, n, i);
    if (s.valid_len == 0)
      return Result{false, i, s.error_len};
    i += s.valid_len;
  }
  return Result{true, n, std::nullopt};
}

// Utf8Chunks by the definition: valid runs, each followed by the bytes of
// the invalid sequence that ends it (its error length, or the whole tail).
struct ChunkBounds {
  size_t valid_len;
  size_t invalid_len;
};

// The chunk that starts at *i (< n), advancing *i past it.
inline ChunkBounds next_chunk(const uint8_t *p, size_t n, size_t *i) {
  size_t start = *i;
  while (*i < n) {
    Step s = step_at(p, n, *i);
    if (s.valid_len != 0) {
      *i += s.valid_len;
      continue;
    }
    size_t bad = s.error_len ? *s.error_len : n - *i;
    ChunkBounds c{*i - start, bad};
    *i += bad;
    return c;
  }
  return ChunkBounds{*i - start, 0};
}

struct Chunk {
  std::string valid;
  std::string invalid;
  bool operator==(const Chunk &) const = default;
};

inline std::vector<Chunk> chunks(const uint8_t *p, size_t n) {
  std::vector<Chunk> out;
  size_t i = 0;
  while (i < n) {
    size_t start = i;
    ChunkBounds b = next_chunk(p, n, &i);
    const char *c = reinterpret_cast<const char *>(p + start);
    out.push_back(Chunk{std::string(c, b.valid_len),
                        std::string(c + b.valid_len, b.invalid_len)});
  }
  return out;
}

// The lossy conversion: each invalid part becomes one U+FFFD.
inline std::string lossy(const uint8_t *p, size_t n) {
  std::string out;
  for (const Chunk &c : chunks(p, n)) {
    out += c.valid;
    if (!c.invalid.empty())
      out += "\xEF\xBF\xBD";
  }
  return out;
}

} // namespace velk_test::utf8_ref
