/*
 * Hands the process to the startup sequence, which never returns.
 */
#include "app/startup.h"

int main() {
  kovalin::app::run_startup_sequence();
}
