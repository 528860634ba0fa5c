// Paths against the model of the component grammar: the first input byte
// splits the rest into a path and a second path (base, child and other
// side); every query, both iteration orders, equality, order and hashing
// must agree with the model. The path's Display and Debug must agree with
// the lossy conversion and the lossy Debug of the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "alloc/src/borrow.h"
#include "alloc/src/fmt.h"
#include "core/src/str/lossy.h"
#include "std/src/path.h"
#include "tests/support/path_model.h"

namespace {

using namespace velk_test::path_model;

void check(bool ok) {
  if (!ok)
    __builtin_trap();
}

std::string text(const velk::String &s) {
  return std::string(s.as_str().as_ptr(), s.len());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  size_t cut = data[0] % size;
  std::string s(reinterpret_cast<const char *>(data + 1), cut);
  std::string t(reinterpret_cast<const char *>(data + 1 + cut), size - 1 - cut);
  Path p = path(s);
  Path q = path(t);
  Comps c = model(s);
  Comps d = model(t);

  check(forward(p) == c);
  check(backward(p) == c);
  check(opt(p.file_name()) == model_file_name(c));
  StemExt se = model_stem_ext(c);
  check(opt(p.file_stem()) == se.stem);
  check(opt(p.extension()) == se.ext);
  check(opt(p.file_prefix()) == model_prefix(c));
  auto parent = p.parent();
  check(parent.is_some() == (!c.empty() && c.back().kind != Kind::RootDir));
  if (parent)
    check(forward(*parent) == Comps(c.begin(), c.end() - 1));

  bool pre = is_prefix(d, c);
  check(p.starts_with(q) == pre);
  auto rest = p.strip_prefix(q);
  check(rest.is_ok() == pre);
  if (pre)
    check(forward(rest.value_ref()) == Comps(c.begin() + d.size(), c.end()));
  check(p.ends_with(q) == is_suffix(d, c));
  int want = model_cmp(c, d);
  check((p == q) == (want == 0));
  check(sign(p <=> q) == want);
  if (want == 0)
    check(p.hash() == q.hash());

  // Renderings against the lossy conversion of the same bytes.
  velk::CowStr lossy = p.to_string_lossy();
  check(text(velk::format<"{}">(p.display())) ==
        std::string(lossy.as_str().as_ptr(), lossy.as_str().len()));
  velk::core::str::lossy::Debug dbg{p.as_bytes()};
  check(text(velk::format<"{:?}">(p)) == text(velk::format<"{:?}">(dbg)));
  return 0;
}
