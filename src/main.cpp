#include <cstdio>

int main() {
  std::puts("GleamyPolish: start-up is not built yet.");
  return 0;
}
