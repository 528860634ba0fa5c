// Loads the shared object given as argv[1], renders its forty format
// strings, unloads it and reports whether /proc/self/maps still maps it:
// prints the rendering, then "mapped while loaded" or "not mapped while
// loaded", then "unmapped after dlclose" or "still mapped after dlclose".
#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool mapped(const std::string &path) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(path) != std::string::npos)
      return true;
  return false;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: unload SHARED_OBJECT\n");
    return 2;
  }
  std::string path = argv[1];
  void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "dlopen: %s\n", dlerror());
    return 2;
  }
  using Render = unsigned long (*)(char *, unsigned long);
  Render render =
      reinterpret_cast<Render>(dlsym(handle, "velk_test_forty_formats"));
  if (render == nullptr) {
    std::fprintf(stderr, "dlsym: %s\n", dlerror());
    return 2;
  }
  char buf[8192];
  unsigned long n = render(buf, sizeof buf);
  std::fwrite(buf, 1, n < sizeof buf ? n : sizeof buf, stdout);
  std::printf(mapped(path) ? "mapped while loaded\n"
                           : "not mapped while loaded\n");
  if (dlclose(handle) != 0) {
    std::fprintf(stderr, "dlclose: %s\n", dlerror());
    return 2;
  }
  std::printf(mapped(path) ? "still mapped after dlclose\n"
                           : "unmapped after dlclose\n");
  return 0;
}
