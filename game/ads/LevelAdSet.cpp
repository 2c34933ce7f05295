/*
 * Zeroes both offsets once at start, which puts the rectangle's edges on its anchors; an object
 * without a RectTransform is left alone.
 */
#include "game/ads/LevelAdSet.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

void LevelAdSet::Start() {
  if (auto* rect = GetGameObject().GetComponent<tq::RectTransform>()) {
    rect->SetOffsetMin({0.0f, 0.0f});
    rect->SetOffsetMax({0.0f, 0.0f});
  }
}

void LevelAdSet::Reflect(tq::TypeRegistry& r) { r.Register<LevelAdSet, tq::Behaviour>("LevelAdSet"); }
