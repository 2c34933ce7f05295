#pragma once
// The backend of headless runs: draws nothing and has no frame to read back.

#include "engine/render/RenderBackend.h"

namespace tq {

class NullBackend final : public RenderBackend {
public:
  bool Draws() const override { return false; }
  /// Screen::Width() x Screen::Height().
  glm::ivec2 TargetSize() const override;
  void Render(const RenderFrame&) override {}
  /// Always an error: a headless run draws no pixels.
  Result<Image> ReadPixels() override;
};

} // namespace tq
