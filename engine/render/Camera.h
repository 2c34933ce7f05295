#pragma once
// A view of the scene drawn into a rectangle of the screen. Cameras draw in order of `depth`
// (lowest first). Screen points are pixels with the origin at the bottom-left corner.
//
// Axes as Transform: the camera looks along its +Z (Forward) with +Y up and +X to the right.

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/reflect/LayerMask.h"
#include "engine/render/Ray.h"

#include <array>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace tq {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

/// Bits of Camera::depthTextureMode. Kept as configured for code that reads them; the renderer
/// itself makes no extra depth textures.
struct DepthTextureMode {
  static constexpr int kNone = 0;
  static constexpr int kDepth = 1;
  static constexpr int kDepthNormals = 2;
  static constexpr int kMotionVectors = 4;
};

class TypeRegistry;

class Camera final : public Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  static constexpr int kLayerCount = 32;

  float fieldOfView = 60.0f;    ///< vertical, degrees (perspective)
  float nearClipPlane = 0.3f;   ///< metres
  float farClipPlane = 1000.0f; ///< metres
  bool orthographic = false;
  float orthographicSize = 5.0f; ///< half the view height, metres (orthographic)
  /// Per layer: objects further than this many metres are not drawn; 0 = the far plane.
  std::array<float, kLayerCount> layerCullDistances{};
  /// Cull distances measured as straight distance (true) or along the view direction (false).
  bool layerCullSpherical = false;
  int depthTextureMode = DepthTextureMode::kNone;
  /// Layers this camera draws.
  LayerMask cullingMask = LayerMask::Everything();
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  /// Drawing order among cameras; higher draws later (on top).
  float depth = 0.0f;
  /// Viewport as fractions of the screen: x, y (bottom-left), width, height.
  glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};

  /// The distance beyond which objects of `layer` are culled: the table entry, or the far plane
  /// where the entry is 0 (or beyond the far plane).
  float CullDistance(int layer) const;
  /// True when an object of `layer` whose centre is at `worldPoint` is within its cull distance.
  bool WithinCullDistance(int layer, const glm::vec3& worldPoint) const;

  /// Viewport in pixels (x, y, width, height) on a screen of Screen::Width() x Screen::Height().
  glm::ivec4 PixelRect() const;
  /// Width over height of the viewport.
  float Aspect() const;
  /// World to view space (GL convention: the camera looks down -Z in view space).
  glm::mat4 ViewMatrix() const;
  /// View to clip space for this camera's viewport.
  glm::mat4 ProjectionMatrix() const;

  /// Ray from the near plane through the screen point (pixels, origin bottom-left; z ignored).
  Ray ScreenPointToRay(const glm::vec3& screenPoint) const;
  Ray ScreenPointToRay(const glm::vec2& screenPoint) const { return ScreenPointToRay(glm::vec3(screenPoint, 0.0f)); }
  /// Screen pixels (origin bottom-left) of a world point; z = metres in front of the camera
  /// (negative behind it).
  glm::vec3 WorldToScreenPoint(const glm::vec3& worldPoint) const;
  /// The world point at screen pixels (x, y) and z metres in front of the camera.
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screenPoint) const;
  /// Viewport fractions (0..1 across this camera's rect) of a world point; z as WorldToScreenPoint.
  glm::vec3 WorldToViewportPoint(const glm::vec3& worldPoint) const;

  /// The first enabled camera on an active object tagged "MainCamera" in the current world, or
  /// nullptr.
  static Camera* Main();
};

} // namespace tq
