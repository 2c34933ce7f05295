#include "engine/ui/FontCache.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Font.h"

#include <map>
#include <string>

namespace tq {

namespace {

struct Cache {
  std::map<std::string, std::shared_ptr<Font>, std::less<>> byFamily; // nullptr = nothing loads
};

// Per world: fonts and their textures live as long as the world that drew with them.
Cache& TheCache() { return World::Running().Ensure<Cache>(); }

std::shared_ptr<Font> LoadWithFallback(std::string_view family) {
  auto r = Font::LoadSystem(family);
  if (r) return r.Value();
  std::string reason = r.ErrorMessage();
  for (std::string_view fallback : {FontCache::kDefaultFamily, std::string_view("sans-serif")}) {
    if (fallback == family) continue;
    auto f = Font::LoadSystem(fallback);
    if (f) {
      Log::Warning("{}; text uses '{}' instead", reason, f.Value()->FamilyName());
      return f.Value();
    }
    reason = f.ErrorMessage();
  }
  Log::Error("{}; UI text cannot be drawn", reason);
  return nullptr;
}

} // namespace

Font* FontCache::Get(std::string_view family) {
  Cache& cache = TheCache();
  if (family.empty()) family = kDefaultFamily;
  auto it = cache.byFamily.find(family);
  if (it == cache.byFamily.end()) it = cache.byFamily.emplace(std::string(family), LoadWithFallback(family)).first;
  return it->second.get();
}

const Texture* FontCache::PageTexture(const Font& font, int page) {
  const GlyphAtlas& atlas = font.Atlas();
  if (page < 0 || page >= atlas.PageCount()) return nullptr;
  return &atlas.PageTexture(page);
}

void FontCache::Clear() {
  if (World* world = World::TryRunning()) world->Ensure<Cache>() = Cache{};
}

Quad2D FontCache::ScreenQuad(const Font& font, const GlyphQuad& glyph, glm::vec2 origin, Color color) {
  Quad2D quad;
  quad.min = origin + glm::vec2(glyph.x0, glyph.y0);
  quad.max = origin + glm::vec2(glyph.x1, glyph.y1);
  // The page texture holds the atlas rows top first, so v runs as in the atlas: the glyph's
  // bottom edge takes v1 and its top edge v0.
  quad.uvMin = {glyph.uv.u0, glyph.uv.v1};
  quad.uvMax = {glyph.uv.u1, glyph.uv.v0};
  quad.color = color;
  quad.texture = PageTexture(font, glyph.page);
  return quad;
}

} // namespace tq
