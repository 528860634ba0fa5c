// Temporary directories under $TMPDIR (or /tmp).
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace velk_test {

// Creates a uniquely named directory, keeps its path for join, and deletes the whole tree on
// destruction.
TempDir::TempDir() {
  const char *base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base && *base ? base : "/tmp") + "/velk-test-XXXXXX";
  // mkdtemp replaces the X's in place, so root is set only afterwards.
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  root = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(root, ec);
}

std::string TempDir::join(const std::string &name) const {
  return root + "/" + name;
}

} // namespace velk_test
