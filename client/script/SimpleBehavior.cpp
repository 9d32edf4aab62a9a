/*
 * Makes the marker component available by name in the engine's component registry.
 */
#include "client/script/SimpleBehavior.h"

#include "engine/core/ComponentRegistry.h"

void SimpleBehavior::RegisterComponentType() { engine::ComponentRegistry::Instance().Register<SimpleBehavior>("SimpleBehavior"); }
