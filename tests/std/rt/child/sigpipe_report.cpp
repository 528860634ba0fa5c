// Prints the SIGPIPE disposition this program was started with. Its `main`
// is the C one, so the runtime's start-up leaves the disposition alone.
#include <csignal>
#include <cstdio>

int main() {
  struct sigaction old;
  if (sigaction(SIGPIPE, nullptr, &old) != 0)
    return 1;
  const char *d = old.sa_handler == SIG_IGN   ? "SIG_IGN"
                  : old.sa_handler == SIG_DFL ? "SIG_DFL"
                                              : "handler";
  printf("helper %s\n", d);
  return 0;
}
