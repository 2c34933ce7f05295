/*
 * Builds sprites from images, from PNG files or from shapes computed per pixel. Load picks between
 * Builtin and a file, and both routes end in FromImage, which copies the pixels into a texture the
 * sprite owns. Nothing is cached here, so each successful call makes a new sprite.
 */
#include "engine/ui/Sprite.h"

#include "engine/io/Resources.h"
#include "engine/render/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <functional>

namespace tq {

namespace {

constexpr std::string_view kBuiltinPrefix = "Builtin/";
constexpr int kBuiltinSize = 128;

// White with coverage from `coverage(distance from the centre in pixels)`.
std::shared_ptr<Sprite> Disc(const std::function<float(float)>& coverage) {
  Image image(kBuiltinSize, kBuiltinSize);
  const float centre = kBuiltinSize * 0.5f;
  for (int y = 0; y < kBuiltinSize; ++y)
    for (int x = 0; x < kBuiltinSize; ++x) {
      // Distances are taken from pixel centres, hence the 0.5; the result is clamped because
      // coverage functions may return values far outside 0..1.
      const float d = std::hypot(x + 0.5f - centre, y + 0.5f - centre);
      const float a = std::clamp(coverage(d), 0.0f, 1.0f);
      image.SetPixel(x, y, {255, 255, 255, static_cast<uint8_t>(std::lround(a * 255.0f))});
    }
  return Sprite::FromImage(image);
}

} // namespace

std::shared_ptr<Sprite> Sprite::FromImage(const Image& image) {
  auto sprite = std::make_shared<Sprite>();
  Texture& t = sprite->m_texture;
  t.width = image.Width();
  t.height = image.Height();
  t.format = TextureFormat::Rgba8;
  t.pixels.resize(static_cast<size_t>(t.width) * t.height * 4);
  const auto bytes = image.Bytes();
  const size_t row = static_cast<size_t>(t.width) * 4;
  // Images keep the top row first; textures the bottom row.
  for (int y = 0; y < t.height; ++y)
    std::memcpy(t.pixels.data() + row * (t.height - 1 - y), bytes.data() + row * y, row);
  return sprite;
}

std::shared_ptr<Sprite> Sprite::Builtin(std::string_view name) {
  if (!name.starts_with(kBuiltinPrefix)) return nullptr;
  const std::string_view shape = name.substr(kBuiltinPrefix.size());
  // The radius is 63, and the edge fades from full at distance 62.5 to nothing at 63.5, just
  // inside the 64-pixel half size.
  const float radius = kBuiltinSize * 0.5f - 1.0f;
  if (shape == "Circle") return Disc([radius](float d) { return radius - d + 0.5f; });
  if (shape == "Ring") {
    const float thickness = kBuiltinSize * 0.08f;
    // The smaller of the outer and inner ramps wins, leaving a band from about 52.8 to 63.
    return Disc([radius, thickness](float d) { return std::min(radius - d + 0.5f, d - (radius - thickness) + 0.5f); });
  }
  return nullptr;
}

Result<std::shared_ptr<Sprite>> Sprite::Load(const std::string& name) {
  if (name.starts_with(kBuiltinPrefix)) {
    // A name with this prefix never falls through to the file lookup, and the error text repeats
    // the shape names Builtin knows.
    if (auto sprite = Builtin(name)) return sprite;
    return Error{fmt::format("sprite '{}': there is no such built-in sprite (Builtin/Circle, Builtin/Ring)", name)};
  }
  const auto path = Resources::ContentRoot() / "sprites" / (name + ".png");
  auto image = Image::LoadPng(path);
  if (!image) return Error{image.ErrorMessage()};
  return FromImage(image.Value());
}

} // namespace tq
