/*
 * Builds the list by copying the template under this object, wiring each copy's button and
 * picture, and empties it by destroying the object's children. The count covers copies made since
 * the last clear. It is separate from the child list, so a child put there by other code is
 * removed by a clear though it was never counted.
 */
#include "game/ads/MoreAppsScrollController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/io/SceneLoader.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/UiImage.h"

void MoreAppsScrollController::AddItem(const ItemContainer& item) {
  const tq::Template* itemTemplate = ItemTemplate.Get();
  if (!itemTemplate) {
    tq::Log::Error("MoreAppsScrollController on {}: no ItemTemplate, the app is not shown", GetGameObject().Name());
    return;
  }
  // A failed copy returns before the counter changes.
  tq::GameObject* copy = tq::SceneLoader::Instantiate(*itemTemplate, &GetTransform());
  if (!copy) return;
  // The button may sit below the copy's root, while the image must be on the root itself. An empty
  // action is not attached, because calling an empty std::function throws.
  if (auto* button = copy->GetComponentInChildren<tq::Button>(true); button && item.btnAction)
    button->onClick.AddListener(item.btnAction);
  if (auto* image = copy->GetComponent<tq::UiImage>()) image->SetSprite(item.sprite);
  copy->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
  ++_itemCount;
}

void MoreAppsScrollController::ClearList() {
  _itemCount = 0;
  tq::World* world = GetWorld();
  if (!world) return;
  for (const auto& child : GetGameObject().Children()) world->Destroy(*child);
}

void MoreAppsScrollController::Reflect(tq::TypeRegistry& r) {
  r.Register<MoreAppsScrollController, tq::Behaviour>("MoreAppsScrollController")
      .Field("ItemTemplate", &MoreAppsScrollController::ItemTemplate)
      .Field("_fitter", &MoreAppsScrollController::_fitter);
}
