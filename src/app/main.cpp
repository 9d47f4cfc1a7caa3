#include <cstdio>

int main() {
  std::puts("Brevane: the application shell is not built yet; the libraries and their tests are.");
  return 0;
}
