// BTreeMap against std::map: each input is a sequence of two-byte
// operations (insert, remove, entry, range, pop, retain) on small keys, so
// that the tree grows several levels and shrinks through every merge and
// steal; the tree's invariants are checked after every operation and its
// pairs compared with the model at the end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "fuzz/fuzz_input.h"
#include "tests/alloc/collections/btree/inspect.h"

using velk::alloc::collections::btree::Bound;
using velk::alloc::collections::btree::BTreeMap;
using velk::alloc::collections::btree::Inspect;

static void check(const BTreeMap<uint64_t, uint64_t> &m,
                  const std::map<uint64_t, uint64_t> &model) {
  if (!Inspect::check(m).empty() || m.len() != model.size())
    std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  BTreeMap<uint64_t, uint64_t> m;
  std::map<uint64_t, uint64_t> model;
  for (size_t at = 0; at + 1 < size; at += 2) {
    uint64_t op = data[at] >> 5;
    uint64_t key = ((data[at] & 0x1f) << 8 | data[at + 1]) % 1024;
    switch (op) {
    case 0:
    case 1: {
      bool fresh = m.insert(key, at).is_none();
      if (fresh != model.insert_or_assign(key, at).second)
        std::abort();
      break;
    }
    case 2:
    case 3: {
      auto got = m.remove(key);
      auto p = model.find(key);
      if (got.is_some() != (p != model.end()) ||
          (got.is_some() && *got != p->second))
        std::abort();
      if (p != model.end())
        model.erase(p);
      break;
    }
    case 4:
      m.entry(key).or_insert(0) += 1;
      model[key] += 1;
      break;
    case 5: {
      uint64_t hi = key + data[at + 1] % 64;
      auto it = m.range(Bound<uint64_t>::included(key),
                        Bound<uint64_t>::included(hi));
      for (auto p = model.lower_bound(key); p != model.upper_bound(hi); ++p) {
        auto kv = it.next();
        if (kv.is_none() || kv->key != p->first)
          std::abort();
      }
      if (it.next().is_some())
        std::abort();
      break;
    }
    case 6: {
      auto got = key % 2 ? m.pop_first() : m.pop_last();
      if (got.is_some() != !model.empty())
        std::abort();
      if (got.is_some()) {
        auto p = key % 2 ? model.begin() : std::prev(model.end());
        if (p->first != got->key)
          std::abort();
        model.erase(p);
      }
      break;
    }
    case 7: {
      uint64_t mod = 2 + key % 7;
      m.retain([mod](const uint64_t &k, uint64_t &) { return k % mod != 0; });
      std::erase_if(model, [mod](const auto &p) { return p.first % mod == 0; });
      break;
    }
    }
    check(m, model);
  }
  auto it = m.iter();
  for (const auto &[k, v] : model) {
    auto kv = it.next();
    if (kv.is_none() || kv->key != k || kv->value != v)
      std::abort();
  }
  return 0;
}
