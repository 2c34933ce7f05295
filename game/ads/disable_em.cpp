/*
 * Switches off the whole object, not just this component, once Start runs.
 */
#include "game/ads/disable_em.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"

void disable_em::Start() { GetGameObject().SetActive(false); }

void disable_em::Reflect(tq::TypeRegistry& r) { r.Register<disable_em, tq::Behaviour>("disable_em"); }
