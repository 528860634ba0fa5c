/* A plain C program whose main returns at once, the floor a program started
   through the runtime is measured against. */
int main(void) { return 0; }
