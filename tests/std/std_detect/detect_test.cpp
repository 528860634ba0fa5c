// Feature detection: the derivation against a decoding of the kernel bits
// written here independently (from bit numbers, with the half-precision
// mend), the cache layout, the names, the auxiliary-vector parser and file
// fallback, and, under qemu-user, the features of several processor models.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/auxv.h>
#include <vector>

#include <gtest/gtest.h>

#include "std/src/std_detect/detect/arch/aarch64.h"
#include "std/src/std_detect/detect/cache.h"
#include "std/src/std_detect/detect/os/linux/aarch64.h"
#include "std/src/sys/auxv/auxvec.h"
#include "std/src/sys/auxv/posix/hwcap.h"
#include "tests/support/catch_panic.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace detect = velk::std::std_detect::detect;
namespace auxv = velk::std::sys::auxv;
using detect::arch::aarch64::Feature;
using detect::os::aarch64::AtHwcap;
using velk::u128;
using velk::u64;

// Each feature's kernel bits as "<word>:<bit>", or "never".
struct Requirement {
  const char *name;
  const char *bits;
};
const Requirement REQUIREMENTS[] = {
    {"neon", "1:0 1:1 1:10"},
    {"pmull", "1:4"},
    {"fp", "1:0"},
    {"aes", "1:0 1:1 1:3 1:10"},
    {"bf16", "2:14"},
    {"bti", "2:17"},
    {"crc", "1:7"},
    {"cssc", "2:34"},
    {"dit", "1:24"},
    {"dpb", "1:16"},
    {"dpb2", "2:0"},
    {"dotprod", "1:20"},
    {"ecv", "2:19"},
    {"f32mm", "1:0 1:1 1:10 1:22 2:10"},
    {"f64mm", "1:0 1:1 1:10 1:22 2:11"},
    {"faminmax", "2:50"},
    {"fcma", "1:0 1:1 1:10 1:14"},
    {"fhm", "1:9 1:23"},
    {"flagm", "1:27"},
    {"flagm2", "2:7"},
    {"fp16", "1:0 1:9"},
    {"fp8", "2:14 2:49 2:50 2:51"},
    {"fp8dot2", "2:14 2:49 2:50 2:51 2:52 2:53 2:54"},
    {"fp8dot4", "2:14 2:49 2:50 2:51 2:52 2:53"},
    {"fp8fma", "2:14 2:49 2:50 2:51 2:52"},
    {"fpmr", "2:48"},
    {"frintts", "2:8"},
    {"hbc", "2:44"},
    {"i8mm", "2:13"},
    {"jsconv", "1:0 1:13"},
    {"lse", "1:8"},
    {"lse128", "1:8 2:47"},
    {"lse2", "1:25"},
    {"lut", "2:49"},
    {"mops", "2:43"},
    {"mte", "2:18"},
    {"paca", "1:30"},
    {"pacg", "1:31"},
    {"pauth-lr", "never"},
    {"rand", "2:16"},
    {"rcpc", "1:15"},
    {"rcpc2", "1:15 1:26"},
    {"rcpc3", "1:15 1:26 2:46"},
    {"rdm", "1:12"},
    {"sb", "1:29"},
    {"sha2", "1:0 1:1 1:5 1:6 1:10"},
    {"sha3", "1:0 1:1 1:5 1:6 1:10 1:17 1:21"},
    {"sm4", "1:0 1:1 1:10 1:18 1:19"},
    {"sme", "2:14 2:23"},
    {"sme2", "2:14 2:23 2:37"},
    {"sme2p1", "2:14 2:23 2:37 2:38"},
    {"sme-b16b16", "2:14 2:23 2:37 2:41 2:45"},
    {"sme-f16f16", "2:14 2:23 2:37 2:42"},
    {"sme-f64f64", "2:14 2:23 2:25"},
    {"sme-f8f16", "2:14 2:23 2:37 2:49 2:50 2:51 2:58 2:59"},
    {"sme-f8f32", "2:14 2:23 2:37 2:49 2:50 2:51 2:59"},
    {"sme-fa64", "1:0 1:1 1:10 1:22 2:1 2:14 2:23 2:30"},
    {"sme-i16i64", "2:14 2:23 2:24"},
    {"sme-lutv2", "2:57"},
    {"ssbs", "1:28"},
    {"ssve-fp8dot2", "2:14 2:23 2:37 2:49 2:50 2:51 2:60 2:61 2:62"},
    {"ssve-fp8dot4", "2:14 2:23 2:37 2:49 2:50 2:51 2:60 2:61"},
    {"ssve-fp8fma", "2:14 2:23 2:37 2:49 2:50 2:51 2:60"},
    {"sve", "1:0 1:1 1:10 1:22"},
    {"sve2", "1:0 1:1 1:10 1:22 2:1"},
    {"sve2p1", "1:0 1:1 1:10 1:22 2:1 2:36"},
    {"sve2-aes", "1:0 1:1 1:3 1:10 1:22 2:1 2:2 2:3"},
    {"sve-b16b16", "2:14 2:45"},
    {"sve2-bitperm", "2:1 2:4"},
    {"sve2-sha3", "1:0 1:1 1:5 1:6 1:10 1:17 1:21 1:22 2:1 2:5"},
    {"sve2-sm4", "1:0 1:1 1:10 1:18 1:19 1:22 2:1 2:6"},
    {"tme", "never"},
    {"wfxt", "2:31"},
};

// The bits the table reads: word 1 bits 0, 1, 3 to 31 but 11; word 2 bits
// 0 to 8, 10, 11, 13, 14, 16 to 19, 23 to 25, 30, 31, 34, 36 to 38, 41 to 62.
bool inspected(int word, int bit) {
  if (word == 1)
    return bit == 0 || bit == 1 || (bit >= 3 && bit <= 31 && bit != 11);
  static const std::set<int> w2 = {0,  1,  2,  3,  4,  5,  6,  7,  8,
                                   10, 11, 13, 14, 16, 17, 18, 19, 23,
                                   24, 25, 30, 31, 34, 36, 37, 38};
  return w2.count(bit) != 0 || (bit >= 41 && bit <= 62);
}

// One feature's requirements as (word, bit) pairs, read from REQUIREMENTS.
struct Parsed {
  std::string name;
  bool never;
  std::vector<std::pair<int, int>> bits;
};
std::vector<Parsed> parse_requirements() {
  std::vector<Parsed> out;
  for (const Requirement &r : REQUIREMENTS) {
    Parsed p{r.name, std::strcmp(r.bits, "never") == 0, {}};
    std::istringstream in(p.never ? "" : r.bits);
    std::string item;
    while (in >> item) {
      int word = item[0] - '0', bit = std::stoi(item.substr(2));
      EXPECT_TRUE(inspected(word, bit)) << r.name << " " << item;
      p.bits.push_back({word, bit});
    }
    out.push_back(p);
  }
  return out;
}

// The set the kernel words imply, decoded from REQUIREMENTS. Half-precision
// Advanced SIMD (word 1 bit 10) is required only where half-precision
// floating point (bit 9) is present.
std::set<std::string> expected_features(u64 w1, u64 w2) {
  static const std::vector<Parsed> parsed = parse_requirements();
  std::set<std::string> out;
  for (const Parsed &p : parsed) {
    if (p.never)
      continue;
    bool all = true;
    for (auto [word, bit] : p.bits) {
      if (word == 1 && bit == 10 && ((w1 >> 9) & 1) == 0)
        continue;
      all = all && (((word == 1 ? w1 : w2) >> bit) & 1) != 0;
    }
    if (all)
      out.insert(p.name);
  }
  return out;
}

std::set<std::string> names_of(u128 set) {
  std::set<std::string> out;
  for (unsigned i = 0; i < detect::arch::aarch64::FEATURE_COUNT; ++i)
    if (((set >> i) & 1) != 0) {
      velk::Str n = detect::arch::aarch64::to_str(static_cast<Feature>(i));
      out.insert(std::string(n.as_ptr(), n.len()));
    }
  return out;
}

std::set<std::string> derived(u64 w1, u64 w2) {
  return names_of(AtHwcap::from(w1, w2).features());
}

TEST(FeatureNames, AreTheTableInOrderAndTheSentinelPanics) {
  ASSERT_EQ(sizeof REQUIREMENTS / sizeof REQUIREMENTS[0],
            detect::arch::aarch64::FEATURE_COUNT);
  for (unsigned i = 0; i < detect::arch::aarch64::FEATURE_COUNT; ++i) {
    velk::Str n = detect::arch::aarch64::to_str(static_cast<Feature>(i));
    EXPECT_EQ(std::string(n.as_ptr(), n.len()), REQUIREMENTS[i].name);
  }
  EXPECT_EQ(velk_test::panic_message(
                [] { (void)detect::arch::aarch64::to_str(Feature::Sentinel); }),
            "internal error: entered unreachable code");
}

TEST(FeatureDerivation, MatchesTheIndependentDecoding) {
  std::vector<std::pair<u64, u64>> words = {{0, 0}, {~u64{0}, ~u64{0}}};
  for (int b = 0; b < 64; ++b) {
    words.push_back({u64{1} << b, 0});
    words.push_back({0, u64{1} << b});
    words.push_back({~u64{0} ^ (u64{1} << b), ~u64{0}});
    words.push_back({~u64{0}, ~u64{0} ^ (u64{1} << b)});
  }
  std::mt19937_64 rng(20240105);
  for (int i = 0; i < 4000; ++i) {
    // Dense words, so that features with many requirements appear too.
    u64 a = rng() | rng(), b = rng() | rng();
    words.push_back({a, b});
    words.push_back({a, rng()});
  }
  for (auto [w1, w2] : words) {
    SCOPED_TRACE(testing::Message() << std::hex << w1 << " " << w2);
    ASSERT_EQ(derived(w1, w2), expected_features(w1, w2));
  }
}

TEST(FeatureDerivation, EdgeCases) {
  using S = std::set<std::string>;
  struct Case {
    u64 w1, w2;
    S want;
  };
  const Case cases[] = {
      {1, 0, S{"fp"}},
      {0x403, 0, S{"neon", "fp"}},
      // No half precision at all (ARMv8.0): NEON without bit 10.
      {0x3, 0, S{"neon", "fp"}},
      // Scalar half precision without the vector form: no NEON.
      {0x203, 0, S{"fp", "fp16"}},
      {0, u64{1} << 7, S{"flagm2"}},
      {u64{1} << 27, 0, S{"flagm"}},
      // Cortex-A72 under qemu: AES, PMULL, SHA1, SHA2, CRC32, no FP16.
      {0x8fb, 0, S{"fp", "neon", "aes", "pmull", "sha2", "crc"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.w1 << " " << c.w2);
    EXPECT_EQ(derived(c.w1, c.w2), c.want);
  }
  // Never reported, whatever the words.
  S all = derived(~u64{0}, ~u64{0});
  EXPECT_EQ(all.count("pauth-lr") + all.count("tme"), 0u);
  EXPECT_EQ(all.size(), detect::arch::aarch64::FEATURE_COUNT - 2);
}

TEST(FeatureDerivation, UninspectedBitsAreDropped) {
  AtHwcap caps = AtHwcap::from(~u64{0}, ~u64{0});
  for (int b = 0; b < 64; ++b) {
    EXPECT_EQ(((caps.hwcap >> b) & 1) != 0, inspected(1, b)) << b;
    EXPECT_EQ(((caps.hwcap2 >> b) & 1) != 0, inspected(2, b)) << b;
  }
}

std::vector<velk::u8> vector_bytes(std::vector<u64> words) {
  std::vector<velk::u8> b(words.size() * 8);
  if (!b.empty())
    std::memcpy(b.data(), words.data(), b.size());
  return b;
}

TEST(AuxvParse, FindsTheWordsAndStopsAtTheEnd) {
  struct Case {
    std::vector<u64> words;
    bool found;
    u64 hwcap, hwcap2;
  };
  const Case cases[] = {
      {{6, 4096, 16, 0x8fb, 26, 0x30, 0, 0}, true, 0x8fb, 0x30},
      {{16, 0x11, 0, 0}, true, 0x11, 0},
      // Entries after the end are not read.
      {{26, 5, 0, 0, 16, 7}, false, 0, 0},
      {{}, false, 0, 0},
      // A hwcap of 0 is still found.
      {{16, 0, 0, 0}, true, 0, 0},
  };
  for (const Case &c : cases) {
    std::vector<velk::u8> b = vector_bytes(c.words);
    velk::Option<auxv::HwcapWords> w =
        auxv::parse_hwcap(velk::Slice<const velk::u8>(b.data(), b.size()));
    ASSERT_EQ(w.is_some(), c.found);
    if (c.found) {
      EXPECT_EQ(w->hwcap, c.hwcap);
      EXPECT_EQ(w->hwcap2, c.hwcap2);
    }
  }
  // A trailing partial pair, at every cut, in an unaligned buffer: never
  // read past the end.
  std::vector<velk::u8> b = vector_bytes({16, 0x8fb, 26, 0x30});
  for (size_t cut = 0; cut <= b.size(); ++cut) {
    std::vector<velk::u8> copy(cut + 1);
    std::memcpy(copy.data() + 1, b.data(), cut);
    velk::Option<auxv::HwcapWords> w =
        auxv::parse_hwcap(velk::Slice<const velk::u8>(copy.data() + 1, cut));
    EXPECT_EQ(w.is_some(), cut >= 16) << cut;
    if (cut >= 16 && cut < 32) {
      EXPECT_EQ(w->hwcap2, 0u);
    }
  }
}

TEST(AuxvFile, ReadsTheProcessVectorAndFailsQuietly) {
  velk::Option<auxv::HwcapWords> w =
      velk::std::sys::auxv::posix::hwcap_words_from_file("/proc/self/auxv");
  ASSERT_TRUE(w.is_some());
  u64 pair[2] = {1, 0}, want1 = 0, want2 = 0;
  FILE *in = std::fopen("/proc/self/auxv", "rb");
  ASSERT_NE(in, nullptr);
  while (pair[0] != 0 && std::fread(pair, 8, 2, in) == 2) {
    if (pair[0] == 16)
      want1 = pair[1];
    if (pair[0] == 26)
      want2 = pair[1];
  }
  std::fclose(in);
  EXPECT_EQ(w->hwcap, want1);
  EXPECT_EQ(w->hwcap2, want2);
#if defined(__aarch64__)
  // On aarch64 they are the words the C library gives (the emulator writes
  // the file for the guest as the kernel does natively); glibc on x86_64
  // gives its own platform bits instead.
  EXPECT_EQ(w->hwcap, getauxval(AT_HWCAP));
  EXPECT_EQ(w->hwcap2, getauxval(AT_HWCAP2));
#endif
  EXPECT_TRUE(
      velk::std::sys::auxv::posix::hwcap_words_from_file("/nonexistent/auxv")
          .is_none());
  // A file of more than one read round, without AT_HWCAP.
  velk_test::TempDir dir;
  std::string path = dir.join("auxv");
  std::vector<u64> words(3000, 6);
  words.push_back(0);
  words.push_back(0);
  FILE *f = std::fopen(path.c_str(), "wb");
  std::fwrite(words.data(), 8, words.size(), f);
  std::fclose(f);
  EXPECT_TRUE(velk::std::sys::auxv::posix::hwcap_words_from_file(path.c_str())
                  .is_none());
  words[2000] = 16;
  words[2001] = 0x8fb;
  f = std::fopen(path.c_str(), "wb");
  std::fwrite(words.data(), 8, words.size(), f);
  std::fclose(f);
  w = velk::std::sys::auxv::posix::hwcap_words_from_file(path.c_str());
  ASSERT_TRUE(w.is_some());
  EXPECT_EQ(w->hwcap, 0x8fbu);
}

TEST(FeatureCache, HoldsTheDetectedSetInItsLayout) {
  u128 set = detect::cache::detect_and_initialize();
  constexpr velk::usize init = velk::usize{1} << 63;
  EXPECT_EQ(detect::cache::CACHE[0],
            static_cast<velk::usize>(set & ((u128{1} << 63) - 1)) | init);
  EXPECT_EQ(detect::cache::CACHE[1],
            static_cast<velk::usize>(set >> 63) | init);
  EXPECT_EQ(detect::cache::CACHE[2], init);
#if defined(__aarch64__)
  EXPECT_EQ(names_of(set),
            expected_features(getauxval(AT_HWCAP), getauxval(AT_HWCAP2)));
  EXPECT_TRUE(
      velk::std::std_detect::is_aarch64_feature_detected(Feature::Neon));
#else
  // Another architecture's words hold other bits: nothing is detected.
  EXPECT_EQ(set, 0u);
  EXPECT_FALSE(velk::std::std_detect::is_aarch64_feature_detected(Feature::Fp));
#endif
  for (unsigned i = 0; i < detect::arch::aarch64::FEATURE_COUNT; ++i)
    EXPECT_EQ(velk::std::std_detect::is_aarch64_feature_detected(
                  static_cast<Feature>(i)),
              ((set >> i) & 1) != 0);
}

// The child's report: the words and the detected names.
struct Report {
  u64 hwcap = 0, hwcap2 = 0;
  std::set<std::string> features;
};
Report parse_report(const std::string &text) {
  Report r;
  std::istringstream in(text);
  std::string first;
  std::getline(in, first);
  std::sscanf(first.c_str(), "hwcap=%lx hwcap2=%lx", &r.hwcap, &r.hwcap2);
  std::string name;
  while (in >> name)
    r.features.insert(name);
  return r;
}

TEST(FeatureDetection, AProgramSeesTheFeaturesOfItsProcessor) {
#if defined(__aarch64__)
  // Under qemu-user the model is chosen per run; natively, the host's.
  std::vector<std::string> models = {""};
  if (VELK_TEST_UNDER_EMULATOR)
    models = {"cortex-a53", "cortex-a72", "neoverse-n1", "max"};
  std::set<u64> distinct;
  for (const std::string &model : models) {
    SCOPED_TRACE(model);
    velk_test::ChildOptions o;
    if (!model.empty())
      o.env = {"QEMU_CPU=" + model};
    velk_test::ChildResult r =
        velk_test::run_child("std_std_detect_features", o);
    ASSERT_TRUE(r.exited() && r.exit_code() == 0) << r.describe();
    Report rep = parse_report(r.stdout_text);
    EXPECT_NE(rep.hwcap, 0u);
    EXPECT_EQ(rep.features, expected_features(rep.hwcap, rep.hwcap2));
    EXPECT_EQ(rep.features.count("neon"), 1u);
    EXPECT_EQ(rep.features.count("fp"), 1u);
    distinct.insert(rep.hwcap);
  }
  // The models differ (the two ARMv8.0 cores may share their words): the
  // emulator honoured the choice.
  EXPECT_GE(distinct.size(), models.size() > 1 ? 3u : 1u);
#else
  velk_test::ChildResult r = velk_test::run_child("std_std_detect_features");
  ASSERT_TRUE(r.exited() && r.exit_code() == 0) << r.describe();
  EXPECT_TRUE(parse_report(r.stdout_text).features.empty());
#endif
}

} // namespace
