/* A shared object that holds nothing and needs the C library alone, as the
   runtime's does: what loading any second library costs a program when it
   is found the way libvelk.so is, without the runtime's own contents. */
int startup_empty_library_anchor(void) { return 0; }
