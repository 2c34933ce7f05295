#pragma once
// Space kept free inside a rectangle's edges, canvas units (layout group padding).

namespace tq {

struct RectOffset {
  using IsFieldRecord = void;

  float left = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  float bottom = 0.0f;
};

} // namespace tq
