#pragma once
// The more-apps page's list view: each item is a copy of `ItemTemplate` (an image with a
// button) under this object, showing the app's icon and running its tap action.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/io/Template.h"
#include "engine/reflect/AssetRef.h"
#include "game/ads/ItemContainer.h"

namespace tq {
class ContentSizeFitter;
class TypeRegistry;
} // namespace tq

class MoreAppsScrollController final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);

  tq::AssetRef<tq::Template> ItemTemplate; ///< the item: an Image with a Button
  tq::Ref<tq::ContentSizeFitter> _fitter;  ///< sizes the list to its items

  void AddItem(const ItemContainer& item);
  /// Removes every item.
  void ClearList();
  int ItemCount() const { return _itemCount; }

private:
  int _itemCount = 0;
};
