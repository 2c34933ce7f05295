/*
 * Converts between world, viewport and screen space for a camera, decides how far each layer is
 * visible, and finds the main camera. PixelRect supplies the aspect ratio and the pixel mapping,
 * and ViewMatrix and ProjectionMatrix feed the point and ray conversions, so these agree with one
 * another. Matrices are rebuilt from the current fields and Transform on every call, with nothing
 * cached. Reflect exposes the settings to scene files.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>

namespace tq {

// An entry can only shorten the view. With a far plane of 1000, an entry of 50 gives 50, while 0,
// a negative value or 2000 gives 1000, as does a layer out of range.
float Camera::CullDistance(int layer) const {
  if (layer < 0 || layer >= kLayerCount) return farClipPlane;
  const float d = layerCullDistances[static_cast<size_t>(layer)];
  return d > 0.0f && d < farClipPlane ? d : farClipPlane;
}

bool Camera::WithinCullDistance(int layer, const glm::vec3& worldPoint) const {
  const Transform& t = GetTransform();
  const glm::vec3 offset = worldPoint - t.Position();
  // A point 3 to the side and 4 ahead is 5 away by the spherical measure but 4 by depth, so a
  // limit of 4.5 culls it only in the first case. By depth, points behind the camera are negative
  // and pass.
  const float distance = layerCullSpherical ? glm::length(offset) : glm::dot(offset, t.Forward());
  return distance <= CullDistance(layer);
}

glm::ivec4 Camera::PixelRect() const {
  const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
  const float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
  const float x1 = std::clamp(rect.x + rect.z, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.w, 0.0f, 1.0f);
  // Edges are rounded, not sizes, so neighbouring rects meet without a gap. On a screen 1281 wide,
  // two halves share the edge 641 and get widths 641 and 640. The minimum of 1 keeps Aspect from
  // dividing by zero.
  const int px = static_cast<int>(std::lround(x0 * w)), py = static_cast<int>(std::lround(y0 * h));
  return {px, py, std::max(1, static_cast<int>(std::lround(x1 * w)) - px),
          std::max(1, static_cast<int>(std::lround(y1 * h)) - py)};
}

float Camera::Aspect() const {
  const glm::ivec4 r = PixelRect();
  return static_cast<float>(r.z) / static_cast<float>(r.w);
}

// Only position and rotation enter the matrix, so a scaled Transform does not distort the view.
glm::mat4 Camera::ViewMatrix() const {
  const Transform& t = GetTransform();
  // Our world looks along +Z; GL view space looks along -Z, so the view flips Z (and with it the
  // winding: the backends treat clockwise as front-facing).
  const glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
  return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(cameraToWorld);
}

glm::mat4 Camera::ProjectionMatrix() const {
  // Keeps near above zero and far beyond near, since equal planes or a zero near plane would make
  // the projection degenerate.
  const float nearPlane = std::max(nearClipPlane, 1e-4f);
  const float farPlane = std::max(farClipPlane, nearPlane + 1e-3f);
  if (orthographic) {
    // orthographicSize is half the visible height: 5 at an aspect of 2 shows an area 20 wide and
    // 10 high.
    const float h = orthographicSize, w = orthographicSize * Aspect();
    return glm::ortho(-w, w, -h, h, nearPlane, farPlane);
  }
  return glm::perspective(glm::radians(std::clamp(fieldOfView, 1e-2f, 179.0f)), Aspect(), nearPlane, farPlane);
}

// The ray starts on the near plane, not at the camera, and screenPoint.z is ignored.
Ray Camera::ScreenPointToRay(const glm::vec3& screenPoint) const {
  const glm::ivec4 r = PixelRect();
  // Maps the camera's own rect, not the whole screen, to -1..1: with a rect starting at 640 and
  // 640 wide, pixel 960 gives 0.
  const float nx = (screenPoint.x - static_cast<float>(r.x)) / static_cast<float>(r.z) * 2.0f - 1.0f;
  const float ny = (screenPoint.y - static_cast<float>(r.y)) / static_cast<float>(r.w) * 2.0f - 1.0f;
  const glm::mat4 inverse = glm::inverse(ProjectionMatrix() * ViewMatrix());
  glm::vec4 nearPoint = inverse * glm::vec4(nx, ny, -1.0f, 1.0f);
  glm::vec4 farPoint = inverse * glm::vec4(nx, ny, 1.0f, 1.0f);
  // Unprojected points are homogeneous, so they need the divide by w before they can be
  // subtracted.
  nearPoint /= nearPoint.w;
  farPoint /= farPoint.w;
  Ray ray;
  ray.origin = glm::vec3(nearPoint);
  ray.direction = glm::normalize(glm::vec3(farPoint - nearPoint));
  return ray;
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& worldPoint) const {
  const glm::vec4 view = ViewMatrix() * glm::vec4(worldPoint, 1.0f);
  glm::vec4 clip = ProjectionMatrix() * view;
  // Points behind a perspective camera mirror through the centre, as a divide by a negative w does.
  const float w = std::abs(clip.w) < 1e-12f ? 1e-12f : clip.w;
  // x and y run from 0 to 1 inside the rect. View space looks along -Z, so the negated z is the
  // distance ahead in world units; a negative result means the point is behind the camera.
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, -view.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& worldPoint) const {
  const glm::vec3 v = WorldToViewportPoint(worldPoint);
  const glm::ivec4 r = PixelRect();
  return {static_cast<float>(r.x) + v.x * static_cast<float>(r.z),
          static_cast<float>(r.y) + v.y * static_cast<float>(r.w), v.z};
}

// Inverse of WorldToScreenPoint: z is the distance ahead of the camera, not a depth buffer value.
glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screenPoint) const {
  const glm::ivec4 r = PixelRect();
  const float nx = (screenPoint.x - static_cast<float>(r.x)) / static_cast<float>(r.z) * 2.0f - 1.0f;
  const float ny = (screenPoint.y - static_cast<float>(r.y)) / static_cast<float>(r.w) * 2.0f - 1.0f;
  const glm::mat4 projection = ProjectionMatrix();
  // Find the clip depth of the view-space plane z = -distance, then unproject.
  const glm::vec4 clip = projection * glm::vec4(0.0f, 0.0f, -screenPoint.z, 1.0f);
  // Perspective depth is not linear, so the distance must pass through the projection. With planes
  // at 1 and 3, distance 2 lands at 0.5 in GL's -1..1 range, not at 0.
  const float ndcZ = clip.z / clip.w;
  glm::vec4 p = glm::inverse(projection * ViewMatrix()) * glm::vec4(nx, ny, ndcZ, 1.0f);
  return glm::vec3(p) / p.w;
}

// Searches depth first, parents before children, the active scene before the persistent one, and
// returns the first match. An inactive object hides its whole subtree, but a tagged object without
// an enabled camera does not stop the search below it. Returns nullptr when no world is running.
Camera* Camera::Main() {
  if (!World::TryRunning()) return nullptr;
  World& world = World::Running();
  Camera* found = nullptr;
  // A lambda cannot name itself, so it receives itself as self in order to recurse.
  const auto visit = [&](const auto& self, const GameObject& object) -> void {
    if (found || !object.ActiveInHierarchy()) return;
    if (object.CompareTag("MainCamera"))
      if (Camera* c = object.GetComponent<Camera>(); c && c->Enabled()) {
        found = c;
        return;
      }
    for (const auto& child : object.Children()) self(self, *child);
  };
  for (Scene* scene : {&world.ActiveScene(), &world.PersistentScene()})
    for (const auto& root : scene->Roots()) visit(visit, *root);
  return found;
}

void Camera::Reflect(TypeRegistry& registry) {
  registry.Register<Camera, Behaviour>("Camera")
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("layerCullSpherical", &Camera::layerCullSpherical)
      .Field("depthTextureMode", &Camera::depthTextureMode)
      .Field("cullingMask", &Camera::cullingMask)
      .Field("clearFlags", &Camera::clearFlags)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("depth", &Camera::depth)
      .Field("rect", &Camera::rect)
      // Up to 32 distances, one per layer; missing entries are 0 (the far plane).
      .FieldFn("layerCullDistances", [](Camera& camera, const nlohmann::json& v, LoadContext& ctx) -> Result<void> {
        std::vector<float> values;
        if (auto r = FieldCodec<std::vector<float>>::Read(values, v, ctx); !r) return r;
        if (values.size() > static_cast<size_t>(kLayerCount))
          return Error{
              fmt::format("expected at most {} distances (one per layer), got {}", kLayerCount, values.size())};
        std::array<float, kLayerCount> table{};
        for (size_t i = 0; i < values.size(); ++i) {
          // The negated comparison also rejects NaN, which a plain test for less than zero would
          // let through.
          if (!(values[i] >= 0.0f)) return codec::AtIndex(i, "a cull distance is 0 (the far plane) or more metres");
          table[i] = values[i];
        }
        // Assigned only after every entry passes, so a bad list leaves the camera unchanged. A
        // short list replaces the whole table: [0, 50] limits layer 1 and clears earlier limits on
        // the others.
        camera.layerCullDistances = table;
        return {};
      });
}

} // namespace tq
