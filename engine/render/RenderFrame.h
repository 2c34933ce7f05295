#pragma once
// What the render system hands a backend each frame: one view per camera, in drawing order, with
// its culled and sorted draw items, then the 2D overlay.

#include "engine/core/Color.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinPose.h"

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

namespace tq {

/// One sub-mesh of one renderer.
struct DrawItem {
  const Mesh* mesh = nullptr; ///< kept alive by RenderFrame::meshes
  uint32_t indexStart = 0;
  uint32_t indexCount = 0;
  const Material* material = nullptr; ///< alive for the frame
  glm::mat4 model{1.0f};
  bool receiveShadows = true;
  float viewDepth = 0.0f;         ///< metres in front of the camera (transparent sorting)
  float farDepth = 0.0f;          ///< metres to the far side of its bounds (opaque sorting)
  const SkinPose* skin = nullptr; ///< the bones the vertex shader skins with; alive for the frame
};

/// A whole mesh drawn as an outline hull.
struct OutlineItem {
  const Mesh* mesh = nullptr;
  glm::mat4 model{1.0f};
  Color color;
  float width = 0.0f; ///< pixels
  const SkinPose* skin = nullptr;
};

struct LightData {
  bool enabled = false;
  glm::vec3 direction{0.0f, -1.0f, 0.0f}; ///< the way the light travels, unit
  Color color = Color::White();           ///< already multiplied by the intensity
  bool shadows = false;
  bool softShadows = true;
  float shadowStrength = 0.0f;
  float shadowDepthBias = 0.0005f;      ///< subtracted from the shadow-map depth (0..1 units)
  float shadowNormalOffset = 0.05f;     ///< metres the lookup moves off the surface
  glm::mat4 shadowViewProjection{1.0f}; ///< world to the shadow map's clip space
  /// Changes whenever RenderView::shadowCasters (the still casters) would draw a different map.
  uint64_t stillCastersRevision = 0;
};

struct RenderView {
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::vec3 cameraPosition{0.0f};
  glm::ivec4 viewport{0, 0, 1, 1}; ///< pixels: x, y (bottom-left), width, height
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor;
  Color ambientSky;
  Color ambientGround;
  Color skyZenith;
  Color skyHorizon;
  LightData light;
  std::vector<DrawItem> opaque;              ///< sorted by shader, material, mesh
  std::vector<DrawItem> transparent;         ///< sorted back to front
  std::vector<DrawItem> shadowCasters;       ///< casters standing still, sorted by mesh
  std::vector<DrawItem> movingShadowCasters; ///< casters that moved lately, sorted by mesh
  std::vector<OutlineItem> outlines;
  std::vector<ParticleLook> particles; ///< sorted back to front

  void Clear() {
    opaque.clear();
    transparent.clear();
    shadowCasters.clear();
    movingShadowCasters.clear();
    outlines.clear();
    particles.clear();
  }
};

struct RenderFrame {
  static constexpr int kShadowMapSize = 1024;

  int width = 1; ///< target pixels
  int height = 1;
  float time = 0.0f; ///< game seconds (animated glow)
  std::vector<RenderView> views;
  /// Every mesh some item of this frame draws.
  std::vector<std::shared_ptr<const Mesh>> meshes;
  const DrawList2D* overlay = nullptr;
  size_t viewCount = 0; ///< views[0 .. viewCount) are in use this frame
};

} // namespace tq
