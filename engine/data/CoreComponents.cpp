/*
 * Defines an empty registration step that leaves the registry unchanged.
 */
#include "engine/data/CoreComponents.h"

#include "engine/data/ComponentRegistry.h"

namespace sp {

void RegisterCoreComponents(ComponentRegistry& /*registry*/) {}

}  // namespace sp
