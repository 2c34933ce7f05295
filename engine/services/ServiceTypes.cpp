/*
 * Reflects the ad test panel's component type into the one shared TypeRegistry.
 */
#include "engine/services/ServiceTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/services/TestAdPanel.h"

namespace tq {

void RegisterServiceTypes() { TestAdPanel::Reflect(TypeRegistry::Get()); }

} // namespace tq
