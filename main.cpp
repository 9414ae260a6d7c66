/*
 * Hands the command line to the application and returns its status.
 */
#include "app/ui/startup.h"

int main(int argc, char** argv) {
  return pactline::ui::run_application(argc, argv);
}
