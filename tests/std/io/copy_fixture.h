// Descriptors for the copy tests: files with given content in a temporary
// directory, pipes and socket pairs, and the content that arrives at the
// far end, read back from the file or drained on a thread.
#pragma once

#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "std/src/sys/fault_injection/fault_injection.h"
#include "std/src/sys/fd/posix/file_desc.h"
#include "std/src/sys/fs/posix/file_attr.h"
#include "std/src/sys/pal/posix/kernel_copy.h"
#include "tests/support/temp_dir.h"

namespace copy_fixture {

namespace fi = velk::std::sys::fault_injection;
namespace kc = velk::std::sys::pal::posix::kernel_copy;
using velk::std::sys::fd::posix::FileDesc;

inline std::string pattern(size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  unsigned x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>(x >> 16);
  }
  return s;
}

// Every test starts from unprobed mechanisms, nothing refused, counts at 0.
class KernelCopyTest : public testing::Test {
protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    for (fi::Mechanism m :
         {fi::Mechanism::CopyFileRange, fi::Mechanism::Sendfile,
          fi::Mechanism::Splice, fi::Mechanism::Statx})
      fi::refuse(m, 0);
    fi::reset_calls();
    kc::reset_probes_for_tests();
    velk::std::sys::fs::posix::reset_statx_state_for_tests();
  }

  // A file holding `content`, opened for reading at offset 0.
  FileDesc source_file(const std::string &content) {
    std::string path = dir.join("src" + std::to_string(++files));
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, content.data(), content.size()),
              static_cast<ssize_t>(content.size()));
    ::lseek(fd, 0, SEEK_SET);
    return FileDesc::from_raw_fd(fd);
  }
  // An empty file to copy into, readable so the test can read it back.
  FileDesc dest_file() {
    std::string path = dir.join("dst" + std::to_string(++files));
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    return FileDesc::from_raw_fd(fd);
  }
  static std::string contents(const FileDesc &f) {
    std::string out;
    char buf[65536];
    off_t at = 0;
    for (;;) {
      ssize_t n = ::pread(f.as_raw_fd(), buf, sizeof buf, at);
      if (n <= 0)
        return out;
      out.append(buf, static_cast<size_t>(n));
      at += n;
    }
  }

  velk_test::TempDir dir;
  int files = 0;
};

// Reads one end of a pipe or socket to its end on a thread of its own.
class Drain {
public:
  explicit Drain(int fd)
      : thread([this, fd] {
          char buf[65536];
          for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
              break;
            got.append(buf, static_cast<size_t>(n));
          }
          ::close(fd);
        }) {}
  std::string finish() {
    thread.join();
    return got;
  }

private:
  std::string got;
  std::thread thread;
};

// Writes `data` into a descriptor on a thread of its own, then closes it.
class Fill {
public:
  Fill(int fd, std::string data)
      : thread([fd, d = std::move(data)] {
          size_t off = 0;
          while (off < d.size()) {
            ssize_t n = ::write(fd, d.data() + off, d.size() - off);
            if (n <= 0)
              break;
            off += static_cast<size_t>(n);
          }
          ::close(fd);
        }) {}
  ~Fill() { thread.join(); }

private:
  std::thread thread;
};

} // namespace copy_fixture
