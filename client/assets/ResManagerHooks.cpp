/*
 * Keeps one process-wide table of hooks, created on first use.
 */
#include "client/assets/ResManagerHooks.h"

ResManagerHooks& ResManagerHooks::Current() {
  static ResManagerHooks hooks;
  return hooks;
}

void ResManagerHooks::Reset() { Current() = ResManagerHooks{}; }
