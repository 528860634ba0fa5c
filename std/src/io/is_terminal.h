// `IsTerminal`: the values that can say whether their descriptor refers to
// a terminal, which a program asks before it colours its output or prompts.
//
//   if (io::stdout().is_terminal())
//     velk::print<"\x1b[1m{}\x1b[0m\n">(title);
//
// The standard stream handles and their locks, OwnedFd, BorrowedFd,
// FileDesc and the pipe ends answer it. The answer comes from the
// descriptor as it is now: a closed descriptor is not a terminal, and one
// that a program later points elsewhere answers for its new file.
#pragma once

#include "core/src/cxx/concepts.h"

namespace velk::std::io {

template <class T>
concept IsTerminal = requires(const T &t) {
  { t.is_terminal() } -> cxx::same_as<bool>;
};

} // namespace velk::std::io
