/*
 * Defines the static call that SystemBindings offers to scripts.
 */
#include "client/services/AdvertManager.h"

void AdvertManager::ShowAgeTip() {}
