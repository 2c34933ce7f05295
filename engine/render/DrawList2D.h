#pragma once
// Screen-space quads the UI produces each frame and the renderer draws over the 3D scene, in order.
// Coordinates are pixels with the origin at the bottom-left corner, y up.

#include "engine/core/Color.h"
#include "engine/render/Texture.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>

namespace tq {

struct Quad2D {
  glm::vec2 min{0.0f}; // bottom-left corner, pixels
  glm::vec2 max{0.0f}; // top-right corner, pixels
  glm::vec2 uvMin{0.0f};
  glm::vec2 uvMax{1.0f};
  Color color = Color::White();
  /// nullptr = solid colour; an R8 texture is read as coverage (text).
  const Texture* texture = nullptr;
  /// Optional clip rectangle (min.x, min.y, max.x, max.y) in pixels; zero size = no clipping.
  glm::vec4 clip{0.0f};
};

class DrawList2D {
public:
  void Clear() { m_quads.clear(); }
  void Add(const Quad2D& quad) { m_quads.push_back(quad); }
  const std::vector<Quad2D>& Quads() const { return m_quads; }

private:
  std::vector<Quad2D> m_quads;
};

} // namespace tq
