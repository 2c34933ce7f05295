/*
 * Draws a sprite or plain colour as one quad. The aspect fit shrinks the quad first and the fill
 * cuts it afterwards, so the fill is a share of the fitted sprite, not of the whole rectangle.
 */
#include "engine/ui/UiImage.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RectSpace.h"

#include <algorithm>

namespace tq {

void UiImage::SetSprite(std::shared_ptr<Sprite> s) {
  // The name is read before the pointer is moved away below; a null sprite clears both.
  sprite.name = s ? s->name : std::string();
  sprite.asset = std::move(s);
}

void UiImage::SetFillAmount(float amount) { fillAmount = std::clamp(amount, 0.0f, 1.0f); }

void UiImage::Populate(const RectSpace& space, const GraphicDrawContext& context) {
  const Rect rect = space.ScreenRect();
  Quad2D quad;
  quad.min = rect.Min();
  quad.max = rect.Max();
  quad.color = DrawColor(context.alpha);
  const Sprite* s = sprite.Get();
  if (s) quad.texture = &s->GetTexture();

  if (s && preserveAspect && s->Width() > 0 && s->Height() > 0 && !rect.Empty()) {
    const float aspect = static_cast<float>(s->Width()) / static_cast<float>(s->Height());
    glm::vec2 size = rect.Size();
    // In a 200 by 100 rectangle (ratio 2) a square sprite (aspect 1) gets width 100 * 1 = 100,
    // then is centred.
    if (size.x / size.y > aspect)
      size.x = size.y * aspect;
    else
      size.y = size.x / aspect;
    quad.min = rect.Center() - size * 0.5f;
    quad.max = quad.min + size;
  }

  if (type == ImageType::Filled) {
    // Clamped here too, because fillAmount is a public field that can be set without
    // SetFillAmount.
    const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
    const float extent = (quad.max[axis] - quad.min[axis]) * amount;
    const float uvExtent = (quad.uvMax[axis] - quad.uvMin[axis]) * amount;
    if (fillOrigin == 0) {
      quad.max[axis] = quad.min[axis] + extent;
      // Position and texture are cut by the same share, so the sprite is cropped, not squeezed: at
      // 0.25 a 200 wide quad keeps 50.
      quad.uvMax[axis] = quad.uvMin[axis] + uvExtent;
    } else {
      quad.min[axis] = quad.max[axis] - extent;
      quad.uvMin[axis] = quad.uvMax[axis] - uvExtent;
    }
  }
  Emit(context, quad);
}

std::optional<glm::vec2> UiImage::PreferredSize(float, float) {
  if (const Sprite* s = sprite.Get()) return glm::vec2(static_cast<float>(s->Width()), static_cast<float>(s->Height()));
  return {};
}

void UiImage::Reflect(TypeRegistry& r) {
  r.Register<UiImage, Graphic>("Image")
      .Field("sprite", &UiImage::sprite)
      .Field("type", &UiImage::type)
      .Field("fillMethod", &UiImage::fillMethod)
      .Field("fillOrigin", &UiImage::fillOrigin)
      .Field("fillAmount", &UiImage::fillAmount)
      .Field("preserveAspect", &UiImage::preserveAspect)
      .Op("SetFillAmount", &UiImage::SetFillAmount);
}

} // namespace tq
