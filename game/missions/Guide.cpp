#include "game/missions/Guide.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/reflect/TypeRegistry.h"

namespace {
// The primary pointer went down this frame: the left mouse button or a finger landing.
bool PrimaryPointerDown() {
  if (tq::Input::GetMouseButtonDown(0)) return true;
  for (int i = 0; i < tq::Input::TouchCount(); ++i)
    if (tq::Input::GetTouch(i).phase == tq::TouchPhase::Began) return true;
  return false;
}
} // namespace

void Guide::CheckGuide() {
  if (prefs.empty()) {
    tq::Log::Error("Guide '{}' has no prefs key; it is shown but cannot remember it", GetGameObject().Name());
    GetGameObject().SetActive(true);
    return;
  }
  if (tq::PlayerPrefs::GetInt(prefs, 0) != 0) {
    GetGameObject().SetActive(false);
    return;
  }
  GetGameObject().SetActive(true);
  tq::PlayerPrefs::SetInt(prefs, 1); // shown counts the moment it shows, not when dismissed
}

void Guide::Update() {
  if (PrimaryPointerDown()) GetGameObject().SetActive(false);
}

void Guide::Reflect(tq::TypeRegistry& r) {
  r.Register<Guide, tq::Behaviour>("Guide").Field("prefs", &Guide::prefs).Op("CheckGuide", &Guide::CheckGuide);
}
