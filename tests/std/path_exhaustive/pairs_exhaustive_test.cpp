// The full sweep behind the exhaustive label: every pair of paths of up to
// 6 bytes over 'a', '.', '/' and 0xFF against the grammar model (CI pairs
// them with the paths of up to 4 bytes).
#include <gtest/gtest.h>

#include "tests/support/path_model.h"

namespace {

using namespace velk_test::path_model;

TEST(PathModelExhaustive, EveryPairUpToSixBytes) {
  std::vector<std::string> all = all_paths(6);
  expect_pairs_match_model(all, all);
}

} // namespace
