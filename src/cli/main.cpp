#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("zorbalin-cli 2.0");
    return 0;
  }
  std::fputs("zorbalin-cli: no command given (try --help)\n", stderr);
  return 2;
}
