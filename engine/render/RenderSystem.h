#pragma once
// Draws the running scenes each frame: every enabled Camera in order of depth (objects filtered by
// its culling mask, its per-layer cull distances and its view), then the 2D overlay on top.
//
//   GlBackend& gl = windowHost->Backend();   // or a NullBackend when headless
//   RenderSystem render(gl);
//   world.AddSystem(render, SystemRank::Render);

#include "engine/core/FrameSystem.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/ShadowCasterCache.h"

#include <memory>
#include <vector>

namespace tq {

class Camera;
class Light;
class OutlineEffect;
class ParticleSystem;
class Renderer;

class RenderSystem final : public FrameSystem {
public:
  /// Draws through `backend` (not owned; it must outlive this system).
  explicit RenderSystem(RenderBackend& backend);

  /// The UI's draw list, drawn over the 3D scene every frame (nullptr = none). Not owned.
  void SetOverlay(const DrawList2D* overlay) { m_overlay = overlay; }
  /// The last drawn frame, top row first (an error with the null backend).
  Result<Image> ReadPixels() { return m_backend.ReadPixels(); }
  RenderBackend& Backend() { return m_backend; }

  /// The frame handed to the backend last (tests and statistics).
  const RenderFrame& LastFrame() const { return m_frame; }
  /// Builds this frame's views from `world` and draws them. World calls it after OnGUI.
  void OnRender(World& world) override;

  /// Where one view's shadow map lies: a cube in the light's view space.
  struct ShadowBox {
    glm::mat4 lightView{1.0f};
    glm::vec3 centre{0.0f}; ///< in light view space
    float radius = 0.0f;    ///< half the cube's width; zero before the first fit
    float slice = 0.0f;     ///< the radius of the camera's slice it was fitted to
  };

private:
  struct RendererEntry {
    Renderer* renderer = nullptr;
    std::shared_ptr<const Mesh> mesh;
    const SkinPose* skin = nullptr;
    std::shared_ptr<const Mesh> lod;    ///< drawn into shadow maps and where the object is small
    std::shared_ptr<const Mesh> shadow; ///< drawn into shadow maps instead of `lod`
    float lodScreenHeight = 0.0f;
    glm::mat4 model{1.0f};
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
    int layer = 0;
    const OutlineEffect* outline = nullptr;
  };

  void Gather(World& world);
  void GatherObject(const GameObject& object, const OutlineEffect* outline);
  void BuildView(const Camera& camera, RenderView& view, ShadowCasterCache& shadowCache, ShadowBox& shadowBox);
  void AddShadowCasters(const Camera& camera, RenderView& view, ShadowCasterCache& cache, ShadowBox& box,
                        float shadowDistance, float biasTexels);
  static void FitShadow(const Camera& camera, const glm::vec3& direction, float distance, int mapSize, ShadowBox& box);

  RenderBackend& m_backend;
  const DrawList2D* m_overlay = nullptr;
  RenderFrame m_frame;
  std::vector<const Camera*> m_cameras;
  std::vector<const Light*> m_lights;
  std::vector<RendererEntry> m_renderers;
  std::vector<ShadowCasterCache> m_shadowCaches; ///< one per view
  std::vector<ShadowBox> m_shadowBoxes;          ///< one per view
  std::vector<const ParticleSystem*> m_particleSystems;
  std::vector<ParticleLook> m_looks;
  std::vector<const Camera*> m_cameraScratch; ///< sorting room, kept so frames do not allocate
  std::vector<DrawItem> m_itemScratch;
};

} // namespace tq
