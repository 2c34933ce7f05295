#pragma once
// Sorts the shadow casters of one view into those standing still and those moving, so a backend
// can keep the still ones' shadow map from frame to frame and draw only the moving ones again.
// Drawing every caster into the shadow map each frame costs a software renderer about a third of
// its frame; in a workshop most things stand still most of the time.
//
// A caster is settled once its mesh, pose and cast sub-meshes have stayed the same, and no vertex
// has moved by more than kStillTolerance, for kSettleFrames frames; one that changes is moving at
// once. The tolerance is what keeps a parked car still: a body at rest in the physics world moves
// by rounding errors every step, far below a shadow map's texel. A settled caster joins the still map
// when that map is drawn again anyway, or after kLateJoinFrames at the latest. Casters seen for the
// first time count as still when the still map is drawn in that frame anyway, as in a scene's
// first frame (most of a new scene is scenery); later ones start out moving and join as settled
// ones do. StillRevision() changes whenever the still map has to be drawn again: a still caster
// moved or went away, a caster joined, or the shadow projection changed.
//
//   cache.Begin(shadowViewProjection);
//   for (each caster) (cache.IsStill(id, mesh, model, castMask) ? still : moving).push_back(...);
//   view.light.stillCastersRevision = cache.End();

#include "engine/render/Mesh.h"

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <memory>
#include <unordered_map>

namespace tq {

class ShadowCasterCache {
public:
  /// Frames (at 60 per second, half a second) a moved caster stays with the moving ones.
  static constexpr int kSettleFrames = 30;
  /// Frames (five seconds) after which a settled caster joins the still map on its own.
  static constexpr int kLateJoinFrames = 300;
  /// Metres a caster's vertices may move and still count as standing still (a shadow texel is
  /// centimetres).
  static constexpr float kStillTolerance = 0.001f;

  /// Starts a frame whose shadow map is drawn with `shadowViewProjection`.
  void Begin(const glm::mat4& shadowViewProjection);
  /// Records caster `id` (the renderer's instance id) as drawn with `mesh` at `model`, casting the
  /// sub-meshes in the bit mask `castMask`, in the skin pose of revision `poseRevision` (0 for a
  /// mesh drawn as it is); true when it belongs to the still map.
  bool IsStill(std::uint64_t id, const std::shared_ptr<const Mesh>& mesh, const glm::mat4& model,
               std::uint64_t castMask, std::uint64_t poseRevision = 0);
  /// Ends the frame, forgetting casters not seen in it; returns the still map's revision.
  std::uint64_t End();

  std::uint64_t StillRevision() const { return m_revision; }

private:
  struct Record {
    // Weak, so a new mesh at a freed one's address is never taken for it.
    std::weak_ptr<const Mesh> mesh;
    std::uint64_t meshRevision = 0;
    std::uint64_t castMask = 0;
    std::uint64_t poseRevision = 0;
    glm::mat4 model{1.0f};
    float reach = 0.0f; // the mesh's farthest vertex from its origin
    std::uint64_t lastFrame = 0;
    int stillFrames = 0;
    bool inStillMap = false;
  };

  std::unordered_map<std::uint64_t, Record> m_records;
  glm::mat4 m_projection{0.0f};
  std::uint64_t m_frame = 0;
  std::uint64_t m_revision = 1;
  bool m_dirty = true;
};

} // namespace tq
