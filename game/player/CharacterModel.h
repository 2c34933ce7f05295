#pragma once
// One of the workshop's people, built in code at creation on the shared humanoid skeleton: an
// "Armature" of bone objects (hips to fingertips) and a skinned "Body" whose look comes from
// the fields below. The Animator on the same object gets the model's avatar, so every clip of
// the shared controller drives it.

#include "engine/animation/Avatar.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/render/Mesh.h"

#include <array>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

namespace tq {

enum class HairStyle { Short, Long, Bald, Curly };

class CharacterModel final : public Behaviour {
public:
  float Height = 1.75f; ///< metres, top of the head
  float Build = 1.0f;   ///< girth factor: 0.85 slim .. 1.3 broad
  float Belly = 0.0f;   ///< 0 .. 1, a rounder front
  Color SkinTone{0.87f, 0.69f, 0.56f, 1.0f};
  Color HairColor{0.18f, 0.12f, 0.08f, 1.0f};
  HairStyle Hair = HairStyle::Short;
  bool Beard = false;
  Color ShirtColor{0.85f, 0.85f, 0.82f, 1.0f};
  bool LongSleeves = false;
  bool Overalls = true;
  Color TrousersColor{0.16f, 0.28f, 0.52f, 1.0f}; ///< overalls or trousers
  bool Cap = false;
  Color CapColor{0.8f, 0.15f, 0.12f, 1.0f};
  Color ShoeColor{0.12f, 0.1f, 0.09f, 1.0f};

  /// The humanoid map of this model (made at creation).
  const std::shared_ptr<Avatar>& ModelAvatar() const { return m_avatar; }

  void Awake() override;

  /// Fraction of a view's height below which the body is drawn with fewer facets.
  static constexpr float kDistantBelow = 0.45f;

  /// How finely a body is built: in full; with fewer facets, for where it is small on screen; or
  /// for shadow maps alone, without the parts too small to leave a mark in one (fingers, a face).
  enum class Detail { Full, Distant, Shadow };

private:
  Mesh BuildBody(const std::array<glm::vec3, kHumanBoneCount>& heads,
                 const std::array<glm::vec3, kHumanBoneCount>& tails, Detail detail,
                 std::vector<SkinWeight>& weights) const;

  std::shared_ptr<Avatar> m_avatar;
};

} // namespace tq
