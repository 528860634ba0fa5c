// Calls the system allocator's own error handler, which panics without
// unwinding.
#include "std/src/sys/alloc/posix/system.h"

int main() { __rdl_alloc_error_handler(4096, 8); }
