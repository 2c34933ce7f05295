#pragma once
// Where a RenderFrame is drawn: the OpenGL backend, or the null backend of headless runs.

#include "engine/core/Result.h"
#include "engine/render/Image.h"
#include "engine/render/RenderFrame.h"

#include <glm/vec2.hpp>

namespace tq {

class RenderBackend {
public:
  virtual ~RenderBackend() = default;
  /// True when frames are really drawn; the render system builds no frame otherwise.
  virtual bool Draws() const = 0;
  /// Pixels of the target drawn into.
  virtual glm::ivec2 TargetSize() const = 0;
  /// Draws one frame. Called by RenderSystem::OnRender.
  virtual void Render(const RenderFrame& frame) = 0;
  /// The last drawn frame, top row first; an error when nothing was drawn.
  virtual Result<Image> ReadPixels() = 0;
};

} // namespace tq
