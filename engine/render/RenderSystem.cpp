/*
 * Turns the running scenes into one RenderFrame and hands it to the backend. OnRender drives it in
 * a fixed order: Gather walks the scenes into flat lists of cameras, lights, renderers and
 * particle systems, then BuildView reads those lists for one camera at a time to cull, pick meshes
 * and sort, calling AddShadowCasters when the view's light casts shadows. The lists hold raw
 * component pointers and are rebuilt for each drawn frame. Shadow boxes and caster caches outlive
 * the frame, matched to cameras by their place in the sorted list.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/StableSort.h"
#include "engine/core/StartTrace.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/OutlineEffect.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

namespace tq {
namespace {

// Planes of a view-projection matrix (Gribb and Hartmann), normals pointing inwards.
struct Frustum {
  std::array<glm::vec4, 6> planes;

  explicit Frustum(const glm::mat4& m) {
    // GLM matrices are indexed by column; after the transpose t[i] is row i, and a clip test such
    // as -w <= x becomes the plane t[3] + t[0].
    const glm::mat4 t = glm::transpose(m);
    planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    // Unit normals make the plane distances metres, which Intersects needs to compare them with a
    // radius.
    for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
  }
  // Rejects a sphere only when it lies wholly behind one plane. One near a corner of the frustum
  // can pass although it is outside.
  bool Intersects(const glm::vec3& centre, float radius) const {
    for (const glm::vec4& p : planes)
      if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    return true;
  }
};

// Rotation into the light's view space (looking down -Z, as GL views do).
glm::mat4 LightView(const glm::vec3& direction) {
  const glm::vec3 forward = glm::normalize(direction);
  // A light pointing nearly straight up or down is almost parallel to +Y, and the cross product
  // below would shrink towards zero, so +Z takes over as the up hint.
  const glm::vec3 worldUp = std::abs(forward.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  const glm::vec3 right = glm::normalize(glm::cross(worldUp, forward));
  const glm::vec3 up = glm::cross(forward, right);
  glm::mat4 rotation(1.0f);
  rotation[0] = glm::vec4(right, 0);
  rotation[1] = glm::vec4(up, 0);
  rotation[2] = glm::vec4(forward, 0);
  // The transpose of a rotation is its inverse. The flip gives points nearer the light a larger z,
  // which InShadowBox and the ortho planes in AddShadowCasters count on. There is no translation,
  // so the matrix depends on the direction alone.
  return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::transpose(rotation);
}

// Metres towards the light still searched for shadow casters beyond the covered slice.
constexpr float kCasterReach = 60.0f;

// Grows the box by the sphere's radius, with extra reach on the light's side, where a caster can
// still throw a shadow into the box. With a box radius of 10 and a sphere radius of 1, z may run
// from 11 below the box centre to 71 above it.
bool InShadowBox(const RenderSystem::ShadowBox& box, const glm::vec3& worldCentre, float radius) {
  const glm::vec3 p = glm::vec3(box.lightView * glm::vec4(worldCentre, 1));
  const float r = box.radius + radius;
  return std::abs(p.x - box.centre.x) <= r && std::abs(p.y - box.centre.y) <= r && p.z >= box.centre.z - r &&
         p.z <= box.centre.z + r + kCasterReach;
}

// Sub-meshes that cast shadows: those with triangles and an opaque material.
std::uint64_t CastMask(const Renderer& renderer, const Mesh& mesh) {
  std::uint64_t mask = 0;
  // One bit per sub-mesh, so sub-meshes past the 64th cast no shadow.
  const size_t count = std::min<size_t>(mesh.SubMeshCount(), 64);
  for (size_t s = 0; s < count; ++s) {
    const SubMesh sub = mesh.GetSubMesh(s);
    if (sub.indexCount > 0 && !renderer.DrawnMaterial(sub.materialSlot).IsTransparent()) mask |= std::uint64_t{1} << s;
  }
  return mask;
}

// Adds an item for each set bit of `castMask`. The mask 0b101 adds sub-meshes 0 and 2 and ends the
// loop at 3, where no bits are left. The material stays null in these items.
void AddShadowItems(const Mesh& mesh, const SkinPose* skin, const glm::mat4& model, std::uint64_t castMask,
                    std::vector<DrawItem>& out) {
  // The bound on s comes first because shifting a 64-bit value by 64 is undefined.
  for (size_t s = 0; s < 64 && castMask >> s; ++s) {
    if (!(castMask >> s & 1)) continue;
    const SubMesh sub = mesh.GetSubMesh(s);
    DrawItem item;
    item.mesh = &mesh;
    item.indexStart = sub.indexStart;
    item.indexCount = sub.indexCount;
    item.model = model;
    item.skin = skin;
    out.push_back(item);
  }
}

void SortByMesh(std::vector<DrawItem>& items) {
  std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.mesh != b.mesh ? a.mesh < b.mesh : a.indexStart < b.indexStart;
  });
}

void AddItems(const Renderer& renderer, const Mesh& mesh, const SkinPose* skin, const glm::mat4& model, float viewDepth,
              float farDepth, RenderView& view) {
  const size_t count = mesh.SubMeshCount();
  for (size_t s = 0; s < count; ++s) {
    const SubMesh sub = mesh.GetSubMesh(s);
    if (sub.indexCount == 0) continue;
    const Material& material = renderer.DrawnMaterial(sub.materialSlot);
    DrawItem item;
    item.mesh = &mesh;
    item.indexStart = sub.indexStart;
    item.indexCount = sub.indexCount;
    item.material = &material;
    item.model = model;
    item.receiveShadows = renderer.receiveShadows;
    item.viewDepth = viewDepth;
    item.farDepth = farDepth;
    item.skin = skin;
    if (material.IsTransparent())
      view.transparent.push_back(item);
    else
      view.opaque.push_back(item);
  }
}

} // namespace

// The box stays where it is while the camera's slice stays inside it, so the kept map of still
// casters holds while the camera looks or zooms around the room; it is a quarter wider than the
// slice for that room. Once the slice leaves it (or grows, or the light turns) it is fitted afresh
// around the slice, its centre on whole texels so shadow edges do not crawl.
void RenderSystem::FitShadow(const Camera& camera, const glm::vec3& direction, float distance, int mapSize,
                             ShadowBox& box) {
  const glm::mat4 inverse = glm::inverse(camera.ProjectionMatrix() * camera.ViewMatrix());
  const float nearPlane = camera.nearClipPlane;
  // The inner max keeps the upper limit from falling below the lower one, which std::clamp
  // requires. With near 0.3 and far 1000, a distance of 50 gives 50 and a distance of 0 gives 0.4.
  const float farPlane = std::clamp(distance, nearPlane + 0.1f, std::max(camera.farClipPlane, nearPlane + 0.1f));
  // Depth of the far end of the covered slice in NDC, so the corners come from the real frustum.
  const glm::vec4 clipFar = camera.ProjectionMatrix() * glm::vec4(0, 0, -farPlane, 1);
  const float ndcFar = clipFar.z / clipFar.w;
  std::array<glm::vec3, 8> corners;
  int i = 0;
  for (float z : {-1.0f, ndcFar})
    for (float y : {-1.0f, 1.0f})
      for (float x : {-1.0f, 1.0f}) {
        glm::vec4 p = inverse * glm::vec4(x, y, z, 1);
        corners[i++] = glm::vec3(p) / p.w;
      }
  glm::vec3 centre(0.0f);
  for (const glm::vec3& c : corners) centre += c;
  centre /= 8.0f;
  float radius = 0.0f;
  for (const glm::vec3& c : corners) radius = std::max(radius, glm::length(c - centre));
  // In eighths of a metre, so rounding noise in the corners does not count as a new shape.
  radius = std::ceil(radius * 8.0f) / 8.0f;
  const glm::mat4 lightView = LightView(direction);
  const glm::vec3 c = glm::vec3(lightView * glm::vec4(centre, 1));
  // A slice that shrinks a little (a camera zooming in) still fits; one that shrinks a lot gets a
  // tighter box for sharper shadows.
  if (box.radius > 0.0f && radius <= box.slice && radius >= box.slice * 0.75f && box.lightView == lightView) {
    // Example: fitted to a slice of radius 10, the box has radius 12.5, so a slice of 10 may drift
    // 2.5 m on each light-space axis before a refit.
    const glm::vec3 off = glm::abs(c - box.centre);
    if (std::max({off.x, off.y, off.z}) + radius <= box.radius) return;
  }
  box.lightView = lightView;
  box.slice = radius;
  box.radius = radius * 1.25f;
  const float texel = 2.0f * box.radius / static_cast<float>(mapSize);
  // Only x and y lie along the map's texels; z is depth and needs no rounding. For a box radius of
  // 12.5 and a 1024 map a texel is about 0.024 m.
  box.centre = glm::vec3(std::round(c.x / texel) * texel, std::round(c.y / texel) * texel, c.z);
}

RenderSystem::RenderSystem(RenderBackend& backend) : m_backend(backend) {}

// Collects the enabled components of an active object, then those of its children. `outline` is
// the effect inherited from the nearest ancestor with an enabled one; an inactive object drops its
// whole subtree.
void RenderSystem::GatherObject(const GameObject& object, const OutlineEffect* outline) {
  if (!object.ActiveInHierarchy()) return;
  for (const auto& component : object.Components()) {
    auto* behaviour = dynamic_cast<Behaviour*>(component.get());
    if (!behaviour || !behaviour->Enabled()) continue;
    // A pass of its own, so an outline also applies to renderers listed before it on the same
    // object. The last enabled one wins.
    if (auto* o = dynamic_cast<OutlineEffect*>(behaviour)) outline = o;
  }
  for (const auto& component : object.Components()) {
    auto* behaviour = dynamic_cast<Behaviour*>(component.get());
    if (!behaviour || !behaviour->Enabled()) continue;
    if (auto* renderer = dynamic_cast<Renderer*>(behaviour)) {
      RendererEntry entry;
      entry.mesh = renderer->DrawnMesh();
      if (!entry.mesh || entry.mesh->IndexCount() == 0) continue;
      entry.renderer = renderer;
      entry.skin = renderer->DrawnSkin();
      entry.lod = renderer->DrawnLodMesh();
      // An empty substitute is dropped, so the mesh choices later fall through to the next
      // candidate instead of drawing nothing.
      if (entry.lod && entry.lod->IndexCount() == 0) entry.lod.reset();
      entry.shadow = renderer->DrawnShadowMesh();
      if (entry.shadow && entry.shadow->IndexCount() == 0) entry.shadow.reset();
      entry.lodScreenHeight = renderer->LodScreenHeight();
      entry.model = renderer->GetTransform().LocalToWorld();
      renderer->WorldSphere(entry.centre, entry.radius);
      entry.layer = object.Layer();
      entry.outline = outline;
      m_renderers.push_back(std::move(entry));
    } else if (auto* camera = dynamic_cast<Camera*>(behaviour)) {
      m_cameras.push_back(camera);
    } else if (auto* light = dynamic_cast<Light*>(behaviour)) {
      m_lights.push_back(light);
    } else if (auto* particles = dynamic_cast<ParticleSystem*>(behaviour)) {
      if (particles->ParticleCount() > 0) m_particleSystems.push_back(particles);
    }
  }
  for (const auto& child : object.Children()) GatherObject(*child, outline);
}

void RenderSystem::Gather(World& world) {
  m_cameras.clear();
  m_lights.clear();
  m_renderers.clear();
  m_particleSystems.clear();
  // The active scene goes first; this order settles ties between lights of equal intensity and
  // cameras of equal depth.
  for (Scene* scene : {&world.ActiveScene(), &world.PersistentScene()})
    for (const auto& root : scene->Roots()) GatherObject(*root, nullptr);
  // Stable, so cameras of equal depth keep scene order.
  StableSort(m_cameras.begin(), m_cameras.end(), m_cameraScratch,
             [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}

void RenderSystem::AddShadowCasters(const Camera& camera, RenderView& view, ShadowCasterCache& cache, ShadowBox& box,
                                    float shadowDistance, float biasTexels) {
  FitShadow(camera, view.light.direction, shadowDistance, RenderFrame::kShadowMapSize, box);
  const glm::vec3& c = box.centre;
  const float r = box.radius;
  // glm::ortho takes near and far as distances along -Z, so the two z limits are negated and
  // swapped. The near side includes kCasterReach to match InShadowBox.
  const glm::mat4 projection = glm::ortho(c.x - r, c.x + r, c.y - r, c.y + r, -(c.z + r + kCasterReach), -(c.z - r));
  view.light.shadowViewProjection = projection * box.lightView;
  const float texel = 2.0f * r / static_cast<float>(RenderFrame::kShadowMapSize);
  // Texels become metres, then a share of the box's depth range. With r = 12.5 and a bias of one
  // texel, 0.0244 / 85 is about 0.00029.
  view.light.shadowDepthBias = biasTexels * texel / (2.0f * r + kCasterReach);
  view.light.shadowNormalOffset = texel * 1.5f;
  // The cache is used in a fixed order: Begin, one IsStill per caster that passes the tests, then
  // End for the revision.
  cache.Begin(view.light.shadowViewProjection);
  for (const RendererEntry& e : m_renderers) {
    // The camera's frustum is not tested here: a caster out of view can still throw a shadow into
    // it.
    if (!e.renderer->castShadows || !camera.cullingMask.Contains(e.layer)) continue;
    if (!InShadowBox(box, e.centre, e.radius)) continue;
    // Shadow maps are too coarse to show what a cheaper mesh leaves out.
    const std::shared_ptr<const Mesh>& mesh = e.shadow ? e.shadow : e.lod ? e.lod : e.mesh;
    const std::uint64_t mask = CastMask(*e.renderer, *mesh);
    if (!mask) continue;
    const bool still = cache.IsStill(e.renderer->InstanceId(), mesh, e.model, mask, e.skin ? e.skin->revision : 0);
    AddShadowItems(*mesh, e.skin, e.model, mask, still ? view.shadowCasters : view.movingShadowCasters);
  }
  view.light.stillCastersRevision = cache.End();
  SortByMesh(view.shadowCasters);
  SortByMesh(view.movingShadowCasters);
}

void RenderSystem::BuildView(const Camera& camera, RenderView& view, ShadowCasterCache& shadowCache,
                             ShadowBox& shadowBox) {
  view.Clear();
  view.view = camera.ViewMatrix();
  view.projection = camera.ProjectionMatrix();
  view.cameraPosition = camera.GetTransform().Position();
  view.viewport = camera.PixelRect();
  view.clearFlags = camera.clearFlags;
  view.backgroundColor = camera.backgroundColor;
  view.ambientSky = RenderSettings::AmbientSky();
  view.ambientGround = RenderSettings::AmbientGround();
  view.skyZenith = RenderSettings::SkyZenith();
  view.skyHorizon = RenderSettings::SkyHorizon();

  // The brightest enabled light lights the view.
  const Light* light = nullptr;
  for (const Light* l : m_lights)
    if (!light || l->intensity > light->intensity) light = l;
  view.light = LightData{};
  if (light) {
    view.light.enabled = true;
    view.light.direction = glm::normalize(light->Direction());
    view.light.color = Color(light->color.r * light->intensity, light->color.g * light->intensity,
                             light->color.b * light->intensity, 1.0f);
    view.light.shadows = light->shadows != LightShadows::None;
    view.light.softShadows = light->shadows == LightShadows::Soft;
    view.light.shadowStrength = std::clamp(light->shadowStrength, 0.0f, 1.0f);
    if (view.light.shadows)
      AddShadowCasters(camera, view, shadowCache, shadowBox, light->shadowDistance, std::max(0.0f, light->shadowBias));
  }

  const Frustum frustum(view.projection * view.view);
  const glm::vec3 forward = camera.GetTransform().Forward();
  // Half the view's height in metres at one metre (perspective) or anywhere (orthographic).
  const float halfHeight =
      camera.orthographic ? camera.orthographicSize : std::tan(glm::radians(camera.fieldOfView) * 0.5f);
  for (const RendererEntry& e : m_renderers) {
    if (!camera.cullingMask.Contains(e.layer)) continue;
    if (!camera.WithinCullDistance(e.layer, e.centre)) continue;
    if (!frustum.Intersects(e.centre, e.radius)) continue;
    const float depth = glm::dot(e.centre - view.cameraPosition, forward);
    const Mesh* mesh = e.mesh.get();
    if (e.lod) {
      // Radius as a share of half the view's height. With a 60 degree field of view, 0.5 m at 20 m
      // gives 0.5 / (0.577 * 20), about 0.043, so a threshold of 0.05 picks the cheaper mesh. The
      // floor on depth avoids dividing by zero or a negative depth when the centre is level with
      // the camera or behind it.
      const float span = e.radius / (halfHeight * (camera.orthographic ? 1.0f : std::max(depth, 1e-3f)));
      if (span < e.lodScreenHeight) mesh = e.lod.get();
    }
    AddItems(*e.renderer, *mesh, e.skin, e.model, depth, depth + e.radius, view);
    if (e.outline && e.outline->outlineWidth > 0.0f)
      view.outlines.push_back({mesh, e.model, e.outline->outlineColor, e.outline->outlineWidth, e.skin});
  }
  // Opaque: fewest program, material and mesh changes. Transparent: back to front.
  std::sort(view.opaque.begin(), view.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.material->Kind() != b.material->Kind()) return a.material->Kind() < b.material->Kind();
    if (a.material->Id() != b.material->Id()) return a.material->Id() < b.material->Id();
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.indexStart != b.indexStart) return a.indexStart < b.indexStart;
    return a.receiveShadows < b.receiveShadows;
  });
  // Stable, so items at equal depth, such as the sub-meshes of one renderer, keep the order they
  // were added in from frame to frame.
  StableSort(view.transparent.begin(), view.transparent.end(), m_itemScratch,
             [](const DrawItem& a, const DrawItem& b) { return a.viewDepth > b.viewDepth; });

  for (const ParticleSystem* system : m_particleSystems) {
    if (!camera.cullingMask.Contains(system->GetGameObject().Layer())) continue;
    m_looks.clear();
    system->GetLooks(m_looks);
    for (const ParticleLook& look : m_looks)
      if (frustum.Intersects(look.worldPosition, look.size)) view.particles.push_back(look);
  }
  // Farthest first along the view direction, across all systems together, so particles of
  // different systems can interleave.
  std::sort(view.particles.begin(), view.particles.end(), [&](const ParticleLook& a, const ParticleLook& b) {
    return glm::dot(a.worldPosition - view.cameraPosition, forward) >
           glm::dot(b.worldPosition - view.cameraPosition, forward);
  });
}

void RenderSystem::OnRender(World& world) {
  if (!m_backend.Draws()) return;
  Gather(world);
  const glm::ivec2 size = m_backend.TargetSize();
  m_frame.width = size.x;
  m_frame.height = size.y;
  m_frame.time = static_cast<float>(world.GetClock().time);
  m_frame.overlay = m_overlay;
  // Last frame's references are released only here, so LastFrame() keeps its meshes alive until
  // the next drawn frame.
  m_frame.meshes.clear();
  for (const RendererEntry& e : m_renderers) {
    m_frame.meshes.push_back(e.mesh);
    if (e.lod) m_frame.meshes.push_back(e.lod);
    if (e.shadow) m_frame.meshes.push_back(e.shadow);
  }
  // These three lists grow but never shrink, so the shadow state survives frames with fewer
  // cameras. viewCount tells the backend how many views are current.
  if (m_frame.views.size() < m_cameras.size()) m_frame.views.resize(m_cameras.size());
  if (m_shadowCaches.size() < m_cameras.size()) m_shadowCaches.resize(m_cameras.size());
  if (m_shadowBoxes.size() < m_cameras.size()) m_shadowBoxes.resize(m_cameras.size());
  m_frame.viewCount = m_cameras.size();
  for (size_t i = 0; i < m_cameras.size(); ++i)
    BuildView(*m_cameras[i], m_frame.views[i], m_shadowCaches[i], m_shadowBoxes[i]);
  StartTrace::Mark("frame logic");
  m_backend.Render(m_frame);
  StartTrace::Mark("draw calls");
  // Meshes stay referenced only for the frame; renderers own them.
  m_renderers.clear();
}

} // namespace tq
