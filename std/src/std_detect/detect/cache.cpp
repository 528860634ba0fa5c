// The feature cache, filled by the first of the library's load-time
// initialisers.
#include "std/src/std_detect/detect/cache.h"

#include "std/src/std_detect/detect/os/linux/aarch64.h"
#include "std/src/sys/auxv/posix/hwcap.h"

namespace velk::std::std_detect::detect::cache {

constinit usize CACHE[CACHE_WORDS] = {0, 0, 0};

static constexpr u128 WORD_MASK = (u128{1} << BITS_PER_WORD) - 1;

u128 detect_and_initialize() {
  u128 set = 0;
  Option<sys::auxv::HwcapWords> words = sys::auxv::posix::hwcap_words();
  if (words.is_some())
    set = os::aarch64::AtHwcap::from(words->hwcap, words->hwcap2).features();
  usize w0 = static_cast<usize>(set & WORD_MASK) | INITIALIZED_BIT;
  usize w1 =
      static_cast<usize>((set >> BITS_PER_WORD) & WORD_MASK) | INITIALIZED_BIT;
  __atomic_store_n(&CACHE[0], w0, __ATOMIC_RELAXED);
  __atomic_store_n(&CACHE[1], w1, __ATOMIC_RELAXED);
  __atomic_store_n(&CACHE[2], INITIALIZED_BIT, __ATOMIC_RELAXED);
  return set;
}

static void initialize_at_load(int, char **, char **) {
  (void)detect_and_initialize();
}

using InitFn = void (*)(int, char **, char **);

// The processor-feature initialiser runs first among the library's own:
// priority 90, before the argument capture at 98.
[[gnu::used,
  gnu::section(
      ".init_array.00090")]] constinit const InitFn FEATURE_INIT_ARRAY =
    &initialize_at_load;

} // namespace velk::std::std_detect::detect::cache
