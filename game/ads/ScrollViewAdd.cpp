/*
 * Polls the first child and compares its full name, "(Clone)" suffix included, so renaming either
 * tile template breaks the match. AdLoaded is rewritten at each update and does not keep a value
 * set elsewhere.
 */
#include "game/ads/ScrollViewAdd.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/ads/AdsScene.h"

void ScrollViewAdd::Update() {
  tq::GameObject* first = AdsScene::Child(&GetGameObject(), 0);
  if (first && (first->Name() == "Scroll View AppItem(Clone)" || first->Name() == "ScrollView Poster AppItem(Clone)")) {
    first->SetActive(true);
    AdLoaded = true;
  } else {
    AdLoaded = false;
  }
}

void ScrollViewAdd::Reflect(tq::TypeRegistry& r) {
  r.Register<ScrollViewAdd, tq::Behaviour>("ScrollViewAdd").Field("AdLoaded", &ScrollViewAdd::AdLoaded);
}
