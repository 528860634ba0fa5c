// Differential fuzzing of the sorts against std::stable_sort and std::sort,
// under a well-behaved comparison and under one whose answers come from the
// input. The second runs in a forked child, because it may end in the
// order-violation panic: the child must then die of SIGABRT with that
// message, or else exit after finding a permutation of its input.
//
// Input layout: byte 0 bit 0 picks stable or unstable, bits 1-2 the element
// kind (8-byte keys, 32-byte records, std::string), bit 3 an ill-behaved
// comparison; byte 1 the key range (keys are byte % (range + 1)); the rest
// the keys, and for an ill-behaved comparison also its answers, bit by bit.
#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

#include "alloc/src/slice/sort.h"

namespace {

struct Rec32 {
  uint32_t key;
  uint32_t index;
  unsigned char pad[24];
};

template <class E> uint32_t key_of(const E &e);
template <> uint32_t key_of(const uint64_t &e) {
  return static_cast<uint32_t>(e >> 32);
}
template <> uint32_t key_of(const Rec32 &e) { return e.key; }
template <> uint32_t key_of(const std::string &e) {
  return static_cast<uint32_t>(std::stoul(e.substr(0, e.find(':'))));
}

template <class E> uint32_t index_of(const E &e);
template <> uint32_t index_of(const uint64_t &e) {
  return static_cast<uint32_t>(e);
}
template <> uint32_t index_of(const Rec32 &e) { return e.index; }
template <> uint32_t index_of(const std::string &e) {
  return static_cast<uint32_t>(std::stoul(e.substr(e.find(':') + 1)));
}

template <class E> E make(uint32_t key, uint32_t index);
template <> uint64_t make(uint32_t key, uint32_t index) {
  return (uint64_t{key} << 32) | index;
}
template <> Rec32 make(uint32_t key, uint32_t index) {
  Rec32 r{};
  r.key = key;
  r.index = index;
  return r;
}
template <> std::string make(uint32_t key, uint32_t index) {
  return std::to_string(key) + ":" + std::to_string(index);
}

struct Bits {
  const uint8_t *data;
  size_t size;
  size_t at = 0;
  bool next() {
    if (size == 0)
      return false;
    const bool b = (data[(at / 8) % size] >> (at % 8)) & 1;
    ++at;
    return b;
  }
};

template <class E> void sort_view(std::vector<E> &v, bool stable, auto less) {
  velk::Slice<E> s(v.data(), v.size());
  if (stable)
    velk::sort_by(s, less);
  else
    velk::sort_unstable_by(s, less);
}

template <class E>
void well_behaved(const std::vector<uint32_t> &keys, bool stable) {
  std::vector<E> v;
  for (size_t i = 0; i < keys.size(); ++i)
    v.push_back(make<E>(keys[i], static_cast<uint32_t>(i)));
  auto less = [](const E &a, const E &b) { return key_of(a) < key_of(b); };
  // The stable order by key, as std::stable_sort would give it.
  std::vector<E> want = v;
  std::sort(want.begin(), want.end(), [](const E &a, const E &b) {
    return key_of(a) != key_of(b) ? key_of(a) < key_of(b)
                                  : index_of(a) < index_of(b);
  });
  sort_view(v, stable, less);
  std::vector<uint32_t> seen(v.size(), 0);
  for (size_t i = 0; i < v.size(); ++i) {
    if (key_of(v[i]) != key_of(want[i]))
      __builtin_trap();
    // Stable: the same element at every place; unstable: each once.
    if (stable && index_of(v[i]) != index_of(want[i]))
      __builtin_trap();
    if (index_of(v[i]) >= v.size() || seen[index_of(v[i])]++ != 0)
      __builtin_trap();
  }
}

// Runs in the child: sorts under answers from `bits` and exits 0 when the
// view is a permutation of its input, 1 otherwise.
template <class E>
[[noreturn]] void ill_behaved_child(const std::vector<uint32_t> &keys,
                                    bool stable, Bits bits) {
  std::vector<E> v;
  for (size_t i = 0; i < keys.size(); ++i)
    v.push_back(make<E>(keys[i], static_cast<uint32_t>(i)));
  auto less = [&bits](const E &, const E &) { return bits.next(); };
  sort_view(v, stable, less);
  // Each input element exactly once, its key unchanged.
  std::vector<uint32_t> seen(v.size(), 0);
  for (const E &e : v) {
    const uint32_t i = index_of(e);
    if (i >= v.size() || seen[i]++ != 0 || key_of(e) != keys[i])
      _exit(1);
  }
  _exit(0);
}

template <class E>
void ill_behaved(const std::vector<uint32_t> &keys, bool stable, Bits bits) {
  int err[2];
  if (pipe(err) != 0)
    return;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0)
    return;
  if (pid == 0) {
    // The fuzzer's own handler would report the abort as a crash.
    std::signal(SIGABRT, SIG_DFL);
    dup2(err[1], 2);
    close(err[0]);
    ill_behaved_child<E>(keys, stable, bits);
  }
  close(err[1]);
  std::string text;
  char buf[512];
  ssize_t got;
  while ((got = read(err[0], buf, sizeof buf)) > 0)
    text.append(buf, static_cast<size_t>(got));
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
    return;
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT &&
      text.find("user-provided comparison function does not correctly "
                "implement a total order") != std::string::npos)
    return;
  __builtin_trap();
}

template <class E>
void run(const std::vector<uint32_t> &keys, bool stable, bool bad, Bits bits) {
  if (bad)
    ill_behaved<E>(keys, stable, bits);
  else
    well_behaved<E>(keys, stable);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2)
    return 0;
  const bool stable = data[0] & 1;
  const unsigned kind = (data[0] >> 1) & 3;
  const bool bad = (data[0] >> 3) & 1;
  const uint32_t range = data[1] + 1u;
  std::vector<uint32_t> keys;
  for (size_t i = 2; i < size; ++i)
    keys.push_back(data[i] % range);
  Bits bits{data + 2, size - 2};
  if (kind == 1)
    run<Rec32>(keys, stable, bad, bits);
  else if (kind == 2)
    run<std::string>(keys, stable, bad, bits);
  else
    run<uint64_t>(keys, stable, bad, bits);
  return 0;
}
