#include <cstdio>

#include "app/constants.h"

int main() {
  std::fprintf(stderr, "%s v%s: the main window is not built yet; the engine and its tests are.\n",
               pactline::APP_NAME, pactline::APP_VERSION);
  return 0;
}
