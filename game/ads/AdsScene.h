#pragma once
// Scene look-ups of the ad layer: the overlays by their copy names, their children by index. A
// missing object or child reads as nullptr, so callers skip their step instead of failing.

#include <cstddef>
#include <string_view>

namespace tq {
class Canvas;
class GameObject;
} // namespace tq

class AdsScene {
public:
  static constexpr std::string_view kBanner = "Ban(Clone)";
  static constexpr std::string_view kInHouse = "Inhouse_Ads(Clone)";
  static constexpr std::string_view kBig = "Big(Clone)";

  /// The first active object of that name in the running world, or nullptr.
  static tq::GameObject* Find(std::string_view name);
  /// Child `index` of `object`, or nullptr (no object, or not that many children).
  static tq::GameObject* Child(tq::GameObject* object, std::size_t index);
  /// Activates or deactivates `object` when there is one.
  static void SetActive(tq::GameObject* object, bool active);
  /// The canvas on `object`, or nullptr.
  static tq::Canvas* CanvasOf(tq::GameObject* object);
  /// Sets the sorting order of the canvas on `object`, when it has one.
  static void SetSortingOrder(tq::GameObject* object, int order);
  /// Build index of the running scene (-1 with no world).
  static int ActiveBuildIndex();
};
