/*
 * Registers a component type without adding fields or operations to it.
 */
#include "game/analytics/firebaseAnalytics.h"

#include "engine/reflect/TypeRegistry.h"

void firebaseAnalytics::Reflect(tq::TypeRegistry& r) {
  r.Register<firebaseAnalytics, tq::Behaviour>("firebaseAnalytics");
}
