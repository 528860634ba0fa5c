// The forms of the channel receive errors.
#include "std/src/sync/mpmc/error.h"

namespace velk::core::fmt {

namespace mpmc = std::sync::mpmc;

// The texts are messages, padded like any text; the debug forms are the
// bare case names.

Result Display<mpmc::RecvError>::fmt(const mpmc::RecvError &e, Formatter &f) {
  return f.pad(mpmc::error::description(e));
}

Result Debug<mpmc::RecvError>::fmt(const mpmc::RecvError &, Formatter &f) {
  return f.write_str("RecvError");
}

Result Display<mpmc::TryRecvError>::fmt(const mpmc::TryRecvError &e,
                                        Formatter &f) {
  return f.pad(mpmc::error::description(e));
}

Result Debug<mpmc::TryRecvError>::fmt(const mpmc::TryRecvError &e,
                                      Formatter &f) {
  return f.write_str(e == mpmc::TryRecvError::Empty ? Str("Empty")
                                                    : Str("Disconnected"));
}

Result Display<mpmc::RecvTimeoutError>::fmt(const mpmc::RecvTimeoutError &e,
                                            Formatter &f) {
  return f.pad(mpmc::error::description(e));
}

Result Debug<mpmc::RecvTimeoutError>::fmt(const mpmc::RecvTimeoutError &e,
                                          Formatter &f) {
  return f.write_str(e == mpmc::RecvTimeoutError::Timeout
                         ? Str("Timeout")
                         : Str("Disconnected"));
}

} // namespace velk::core::fmt
