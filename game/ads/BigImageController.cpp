/*
 * Draws a number each time the object is enabled and, when it is 1, switches on two children of
 * "IH_Complete".
 */
#include "game/ads/BigImageController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/ads/AdsScene.h"

void BigImageController::OnEnable() {
  tq::GameObject* complete = AdsScene::Find("IH_Complete");
  inhouse = AdsScene::Child(complete, 1);
  mine = tq::Random::Range(0, 3);
  // An item still active from an earlier opening overrides the draw, so a 0 or 2 cannot matter
  // then.
  if (inhouse && inhouse->ActiveSelf()) mine = 1;
  if (mine == 1) {
    AdsScene::SetActive(AdsScene::Child(complete, 3), true);
    AdsScene::SetActive(inhouse.Get(), true);
  }
}

void BigImageController::Reflect(tq::TypeRegistry& r) {
  r.Register<BigImageController, tq::Behaviour>("BigImageController");
}
