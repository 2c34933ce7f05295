#pragma once
// An axis-aligned rectangle: position of its minimum corner and its size.
//
// Which way y runs depends on the user: screen rectangles of the UI have the origin at the
// bottom-left corner with y up; immediate-mode GUI rectangles (Gui) have it at the top-left with
// y down, as GUI code is usually written.

#include <glm/common.hpp>
#include <glm/vec2.hpp>

namespace tq {

struct Rect {
  float x = 0.0f;      ///< minimum corner, x
  float y = 0.0f;      ///< minimum corner, y
  float width = 0.0f;  ///< extent along x (never negative for rectangles the UI makes)
  float height = 0.0f; ///< extent along y

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  /// The rectangle spanning two corners given in any order.
  static Rect FromMinMax(glm::vec2 a, glm::vec2 b) {
    const glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }

  glm::vec2 Min() const { return {x, y}; }
  glm::vec2 Max() const { return {x + width, y + height}; }
  glm::vec2 Size() const { return {width, height}; }
  glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  /// True when `p` lies inside or on the minimum edges (the maximum edges belong to the neighbour).
  bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
  bool Empty() const { return width <= 0.0f || height <= 0.0f; }
  /// The overlap of two rectangles (zero size when they do not overlap).
  Rect Intersect(const Rect& o) const {
    const glm::vec2 lo = glm::max(Min(), o.Min());
    const glm::vec2 hi = glm::max(lo, glm::min(Max(), o.Max()));
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }

  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

} // namespace tq
