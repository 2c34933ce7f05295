/*
 * Registers the outline's colour and width as named fields, with Behaviour as the base type.
 */
#include "engine/render/OutlineEffect.h"

#include "engine/reflect/TypeRegistry.h"

namespace tq {

void OutlineEffect::Reflect(TypeRegistry& registry) {
  registry.Register<OutlineEffect, Behaviour>("OutlineEffect")
      .Field("outlineColor", &OutlineEffect::outlineColor)
      .Field("outlineWidth", &OutlineEffect::outlineWidth);
}

} // namespace tq
