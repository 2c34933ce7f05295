#pragma once
// A rectangle of colour or a sprite; registered for scene files as "Image" (the C++ name keeps
// clear of the PNG picture class, tq::Image).
//
// A Filled image shows only `fillAmount` (0..1) of itself, cut horizontally (from the left, or
// from the right with fillOrigin 1) or vertically (from the bottom, or from the top with
// fillOrigin 1): slider fills and gauges.

#include "engine/reflect/AssetRef.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

#include <memory>

namespace tq {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical };

class TypeRegistry;

class UiImage final : public Graphic {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  AssetRef<Sprite> sprite; ///< none = a solid colour
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;          ///< 0 = left / bottom, 1 = right / top
  float fillAmount = 1.0f;     ///< 0..1, for Filled
  bool preserveAspect = false; ///< fit the sprite inside the rectangle without stretching it

  /// Shows another sprite (nullptr = solid colour); for sprites made at run time.
  void SetSprite(std::shared_ptr<Sprite> s);
  /// Sets the fill, clamped to 0..1.
  void SetFillAmount(float amount);

  void Populate(const RectSpace& space, const GraphicDrawContext& context) override;
  /// The sprite's size in pixels, taken as canvas units.
  std::optional<glm::vec2> PreferredSize(float scale, float width) override;
};

} // namespace tq
