/*
 * Goes through restart_with_large_heap_pages before run_application, whose result becomes the exit
 * code.
 */
#include "app/ui/startup.h"
#include "app/utils/large_pages.h"

int main(int argc, char** argv) {
  pactline::utils::restart_with_large_heap_pages(argv);
  return pactline::ui::run_application(argc, argv);
}
