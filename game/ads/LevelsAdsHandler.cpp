/*
 * Awake takes a list tile out of its scroll view, keeping the view, the ScrollViewAdd and the old
 * position; WaitForItem polls each frame and puts the tile back.
 */
#include "game/ads/LevelsAdsHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/SceneLoader.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/ads/ScrollViewAdd.h"

void LevelsAdsHandler::Awake() {
  tq::PlayerPrefs::SetInt("IHBR", 0);
  tq::SceneLoader::Instantiate("AdLoad");
  // The search climbs the parents, so it has to run before the tile is detached below; the nearest
  // ScrollRect wins.
  for (tq::GameObject* up = GetGameObject().Parent(); up && !m_ScrollRect; up = up->Parent())
    m_ScrollRect = up->GetComponent<tq::ScrollRect>();
  m_ScrollViewAdd = GetGameObject().GetComponentInChildren<ScrollViewAdd>(true);
  c = GetTransform().SiblingIndex();
  GetTransform().SetParent(nullptr, false);
  if (!m_ScrollRect || !m_ScrollViewAdd) {
    tq::Log::Warning(
        "LevelsAdsHandler on {}: no scroll view above it or no ScrollViewAdd below it; it stays out of the list",
        GetGameObject().Name());
    return;
  }
  StartRoutine(WaitForItem());
}

tq::Routine LevelsAdsHandler::WaitForItem() {
  while (!(m_ScrollViewAdd && m_ScrollViewAdd->AdLoaded)) co_await tq::NextFrame{};
  // Looked up after the wait, since the scroll view may have gone during it.
  tq::ScrollRect* scroll = m_ScrollRect.Get();
  tq::RectTransform* content = scroll ? scroll->content.Get() : nullptr;
  if (!content) co_return;
  GetTransform().SetParent(&content->GetGameObject().GetTransform(), false);
  // The index counts within the new parent, so it is set after SetParent.
  GetTransform().SetSiblingIndex(c);
  GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
}

void LevelsAdsHandler::Reflect(tq::TypeRegistry& r) { r.Register<LevelsAdsHandler, tq::Behaviour>("LevelsAdsHandler"); }
