// A fresh temporary directory per test, removed with everything in it.
#pragma once

#include <string>

namespace velk_test {

class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::string &path() const { return root; }
  // root + "/" + name
  std::string join(const std::string &name) const;

private:
  std::string root;
};

} // namespace velk_test
