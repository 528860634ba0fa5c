// Collects everything written into a pipe, reading its other end on a thread
// of its own (which a fault plan armed on the test's thread never touches).
//
//   velk_test::PipeDrain drain(static_cast<io::PipeReader &&>(p.reader));
//   ... write into p.writer, then drop it ...
//   std::string got = drain.finish();
#pragma once

#include <string>
#include <thread>

#include "std/src/io/pipe.h"

namespace velk_test {

class PipeDrain {
public:
  explicit PipeDrain(velk::std::io::PipeReader r)
      : reader(static_cast<velk::std::io::PipeReader &&>(r)), thread([this] {
          velk::u8 buf[4096];
          for (;;) {
            auto n = reader.read(velk::Slice<velk::u8>(buf, sizeof buf));
            if (n.is_err() || n.value_ref() == 0)
              return;
            got.append(reinterpret_cast<char *>(buf), n.value_ref());
          }
        }) {}
  // Waits for the writing end to close and returns what arrived.
  std::string finish() {
    thread.join();
    return got;
  }

private:
  velk::std::io::PipeReader reader;
  std::string got;
  std::thread thread;
};

} // namespace velk_test
