#pragma once
// Shared by the render tests: a render system over a backend that records frames instead of
// drawing, and helpers that place cameras and boxes.

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "tests/support/WorldFixture.h"

#include <memory>
#include <string>

namespace tq::test {

/// Keeps every frame's views for inspection; draws nothing.
class RecordingBackend final : public RenderBackend {
public:
  bool Draws() const override { return true; }
  glm::ivec2 TargetSize() const override { return {Screen::Width(), Screen::Height()}; }
  void Render(const RenderFrame&) override { ++frames; }
  Result<Image> ReadPixels() override { return Error{"the recording backend keeps no pixels"}; }
  int frames = 0;
};

class RenderFixture : public WorldFixture {
protected:
  RenderFixture() {
    RegisterRenderTypes();
    Screen::Set(320, 240, 96.0f);
    world.AddSystem(render, SystemRank::Render);
  }
  ~RenderFixture() override { world.RemoveSystem(render); }

  /// A camera at `position` looking at `target`.
  Camera& AddCamera(glm::vec3 position, glm::vec3 target, std::string name = "Camera") {
    GameObject& go = ActiveScene().CreateObject(std::move(name));
    go.GetTransform().SetPosition(position);
    go.GetTransform().LookAt(target);
    return go.AddComponent<Camera>();
  }
  /// A 1 m box drawn with `material` (nullptr = none configured).
  MeshRenderer& AddBox(std::string name, glm::vec3 position, std::shared_ptr<Material> material, int layer = 0) {
    GameObject& go = ActiveScene().CreateObject(std::move(name));
    go.SetLayer(layer);
    go.GetTransform().SetPosition(position);
    ShapeRecipe box;
    box.size = glm::vec3(1.0f);
    go.AddComponent<MeshFilter>().shapes = {box};
    auto& renderer = go.AddComponent<MeshRenderer>();
    if (material) renderer.SetSharedMaterial(0, std::move(material));
    return renderer;
  }
  static std::shared_ptr<Material> Paint(Color color, std::string_view shader = "Lit") {
    auto m = std::make_shared<Material>(shader);
    m->SetColor("_Color", color);
    return m;
  }
  const RenderView& View(size_t i = 0) const {
    EXPECT_LT(i, render.LastFrame().viewCount);
    return render.LastFrame().views.at(i);
  }

  RecordingBackend backend;
  RenderSystem render{backend};
};

} // namespace tq::test
