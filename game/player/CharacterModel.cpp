/*
 * Builds a human figure in code: a skeleton of scene objects, an avatar that maps it, and a
 * skinned mesh at three levels of detail. Awake lays out the joints, creates the bone objects,
 * derives a segment for each bone and calls BuildBody once per level. BuildBody sends simple
 * shapes through BodyBuilder, which gives each vertex a colour and weights taken from its distance
 * to those segments. The HumanBone value serves as the index throughout, so joints, segments,
 * weights and the renderer's bone list must keep the same order.
 */
#include "game/player/CharacterModel.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ik/IkMath.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/SkinnedMeshRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

namespace tq {
namespace {

using B = HumanBone;

// One row of the skeleton table. A parent's row must come before those of its children, because
// Awake reads the parent's position, path and object while it handles the child.
struct BoneDef {
  HumanBone bone;
  HumanBone parent; // == bone for the root
  glm::vec3 at;     // bind position, character space
};

// The body is one mesh: parts are appended with a colour and the bones their vertices may follow.
class BodyBuilder {
public:
  // The two arrays are kept by reference, so they must outlive the builder.
  BodyBuilder(const std::array<glm::vec3, kHumanBoneCount>& heads, const std::array<glm::vec3, kHumanBoneCount>& tails,
              CharacterModel::Detail detail)
      : m_heads(heads), m_tails(tails), m_detail(detail) {}

  void Add(const Mesh& part, const glm::mat4& placement, Color color, std::initializer_list<HumanBone> bones) {
    // The count before appending marks where this part's vertices begin. Only those get a new
    // colour and weight, which keeps both arrays in step with the mesh's vertices.
    const size_t first = m_mesh.VertexCount();
    MeshBuilder::Append(m_mesh, part, placement);
    const auto& positions = m_mesh.Positions();
    for (size_t v = first; v < positions.size(); ++v) {
      m_colors.push_back(color);
      // Weighs the placed position, not the part's local one, since the bone segments are in
      // character space too.
      m_weights.push_back(Weigh(positions[v], bones));
    }
  }
  // A capsule of radius `r` from `a` to `b`.
  void Limb(glm::vec3 a, glm::vec3 b, float r, Color color, std::initializer_list<HumanBone> bones,
            glm::vec2 squash = {1, 1}, int segments = 10) {
    if (Shadow() && r < kShadowSmallest * 0.5f) return; // fingers
    const glm::vec3 d = b - a;
    const float len = glm::length(d);
    // The two ends must differ, as a zero length would divide by zero here.
    const glm::vec3 dir = d / len;
    // The capsule is built along Y, so it is turned from Y to the limb's direction. The squash is
    // applied before that turn and therefore flattens the cross-section, not the length.
    const glm::quat turn = ik::FromTo(glm::vec3(0, 1, 0), dir);
    const glm::mat4 m = glm::translate(glm::mat4(1), (a + b) * 0.5f) * glm::mat4_cast(turn) *
                        glm::scale(glm::mat4(1), {squash.x, 1, squash.y});
    // The added 2 * r makes room for the round ends, so the cap centres fall on a and b and limbs
    // that meet at a joint overlap there.
    Add(MeshBuilder::Capsule(r, len + 2 * r, Fewer(segments), Rings(segments)), m, color, bones);
  }
  void Ball(glm::vec3 at, glm::vec3 radii, Color color, std::initializer_list<HumanBone> bones, int segments = 8) {
    if (Shadow() && std::max({radii.x, radii.y, radii.z}) < kShadowSmallest) return; // eyes, ears, nose
    segments = Fewer(segments);
    // A unit sphere stretched by the radii. Rings follow from the reduced segment count: 20
    // segments become 12 at Distant, which gives 9 rings.
    Add(MeshBuilder::Sphere(1.0f, segments, segments * 3 / 4),
        glm::translate(glm::mat4(1), at) * glm::scale(glm::mat4(1), radii), color, bones);
  }
  void Block(glm::vec3 at, glm::vec3 size, float bevel, Color color, std::initializer_list<HumanBone> bones,
             glm::quat turn = {1, 0, 0, 0}) {
    if (Shadow() && std::max({size.x, size.y, size.z}) < 2.0f * kShadowSmallest) return; // brows, mouth
    Add(Shadow() ? MeshBuilder::Box(size) : MeshBuilder::BevelledBox(size, bevel, Distant() ? 1 : 2),
        glm::translate(glm::mat4(1), at) * glm::mat4_cast(turn), color, bones);
  }
  // Profile points are radius and height, listed from bottom to top; a radius of 0 at both ends
  // closes the shape.
  void Lathe(std::vector<glm::vec2> profile, glm::vec3 at, glm::vec3 scale, Color color,
             std::initializer_list<HumanBone> bones) {
    Add(MeshBuilder::Lathe(profile, Fewer(24), 60.0f),
        glm::translate(glm::mat4(1), at) * glm::scale(glm::mat4(1), scale), color, bones);
  }

  // Moves the mesh, colours and weights out of the builder, so call it once, after the last part.
  Mesh Finish(std::vector<SkinWeight>& weights) {
    m_weights.shrink_to_fit(); // the mesh's own arrays, colours included, shrink below
    m_mesh.SetColors(std::move(m_colors));
    m_mesh.ShrinkToFit();
    weights = std::move(m_weights);
    m_mesh.SetName("Character");
    return std::move(m_mesh);
  }

private:
  // Parts smaller than this (metres, radius) leave no mark a shadow map's centimetre texels keep.
  static constexpr float kShadowSmallest = 0.025f;

  bool Shadow() const { return m_detail == CharacterModel::Detail::Shadow; }
  bool Distant() const { return m_detail == CharacterModel::Detail::Distant; }
  int Fewer(int segments) const {
    switch (m_detail) {
    case CharacterModel::Detail::Full:
      return segments;
    case CharacterModel::Detail::Distant:
      // Three fifths, rounded to the nearest whole number: 24 gives 14 and 10 gives 6. A finger's
      // 4 would give 2, so the minimum of 3 applies.
      return std::max(3, (segments * 3 + 2) / 5);
    case CharacterModel::Detail::Shadow:
      // Two fifths, rounded down: 24 gives 9, while 8 would give 3 and is raised to 4.
      return std::max(4, segments * 2 / 5);
    }
    return segments;
  }
  // Rings per half of a limb's capsule; thin limbs (few segments) have one at every detail.
  int Rings(int segments) const {
    if (segments <= 8) return 1;
    switch (m_detail) {
    case CharacterModel::Detail::Full:
      return 3;
    case CharacterModel::Detail::Distant:
      return 1;
    case CharacterModel::Detail::Shadow:
      return 1;
    }
    return 1;
  }

  // Nearer bones weigh more (inverse fourth power of the distance to the bone's segment), so
  // the skin bends smoothly over a joint shared by two bones.
  SkinWeight Weigh(glm::vec3 p, std::initializer_list<HumanBone> bones) const {
    std::array<std::pair<float, uint16_t>, 8> scored{};
    size_t n = 0;
    for (HumanBone b : bones) {
      // Bones beyond the eighth in the list are ignored, as the score array has no room for them.
      if (n == scored.size()) break;
      const glm::vec3 a = m_heads[static_cast<size_t>(b)], e = m_tails[static_cast<size_t>(b)];
      const glm::vec3 ab = e - a;
      // Finds the nearest point on the bone's segment, with t held between its two ends. A bone of
      // zero length is treated as a point, which avoids a division by zero.
      const float t = glm::dot(ab, ab) > 0 ? std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f) : 0.0f;
      // The extra centimetre keeps the score finite for a vertex lying exactly on the bone.
      const float d = glm::length(p - (a + ab * t)) + 0.01f;
      // Example: bones 0.04 and 0.09 away give d = 0.05 and 0.1, so the scores stand at 16 to 1
      // and the weights come out near 0.94 and 0.06.
      scored[n++] = {1.0f / (d * d * d * d), static_cast<uint16_t>(b)};
    }
    for (size_t i = 1; i < n; ++i) // a handful of bones: insertion sort, heaviest first
      for (size_t j = i; j > 0 && scored[j].first > scored[j - 1].first; --j) std::swap(scored[j], scored[j - 1]);
    SkinWeight w;
    float sum = 0;
    for (size_t i = 0; i < std::min<size_t>(n, 3); ++i) sum += scored[i].first;
    // Only the three heaviest bones are kept, and dividing by their sum makes the weights add up
    // to 1. A part listed with a single bone gets weight 1 and follows it rigidly.
    for (size_t i = 0; i < std::min<size_t>(n, 3); ++i) {
      w.bones[i] = scored[i].second;
      w.weights[i] = scored[i].first / sum;
    }
    return w;
  }

  const std::array<glm::vec3, kHumanBoneCount>& m_heads;
  const std::array<glm::vec3, kHumanBoneCount>& m_tails;
  CharacterModel::Detail m_detail = CharacterModel::Detail::Full;
  Mesh m_mesh;
  std::vector<Color> m_colors;
  std::vector<SkinWeight> m_weights;
};

// Scales the colour channels and caps them at 1; alpha is left alone.
Color Shade(Color c, float f) {
  return {std::min(1.0f, c.r * f), std::min(1.0f, c.g * f), std::min(1.0f, c.b * f), c.a};
}

} // namespace

Mesh CharacterModel::BuildBody(const std::array<glm::vec3, kHumanBoneCount>& heads,
                               const std::array<glm::vec3, kHumanBoneCount>& tails, Detail detail,
                               std::vector<SkinWeight>& weights) const {
  // The lengths below are written for a body 1.75 tall, and s scales them to Height: 2.1 gives
  // 1.2. Build widens the figure without making it taller.
  const float s = Height / 1.75f;
  const float w = Build;
  BodyBuilder body(heads, tails, detail);
  auto H = [&](B b) { return heads[static_cast<size_t>(b)]; };
  const Color skin = SkinTone, shirt = ShirtColor, pants = TrousersColor, hair = HairColor;
  // Ratio of the torso's depth to its width: 0.62 with Belly at 0 and 0.72 at 1.
  const float depth = 0.62f + 0.1f * Belly;

  // Torso: trousers or overalls below the waist, the shirt above.
  body.Lathe(
      {{0, 0.84f}, {0.14f, 0.86f}, {0.165f, 0.93f}, {0.168f, 1.0f}, {0.158f + 0.03f * Belly, 1.07f}, {0.0f, 1.075f}},
      {0, 0, 0}, {w * s, s, w * s * depth}, pants, {B::Hips, B::Spine, B::LeftUpperLeg, B::RightUpperLeg});
  // Starts at 1.03, below the trousers' top at 1.075, so the two shapes overlap at the waist
  // instead of leaving a gap.
  body.Lathe({{0, 1.03f},
              {0.157f + 0.03f * Belly, 1.04f},
              {0.16f + 0.045f * Belly, 1.14f},
              {0.172f + 0.02f * Belly, 1.25f},
              {0.185f, 1.34f},
              {0.175f, 1.41f},
              {0.12f, 1.455f},
              {0.05f, 1.475f},
              {0, 1.48f}},
             {0, 0, 0}, {w * s, s, w * s * depth}, shirt, {B::Hips, B::Spine, B::Chest, B::Neck});
  if (Overalls) {
    // Already includes s. Where a whole vector is multiplied by s further down, front / s is used
    // so that the scale is not applied twice.
    const float front = 0.155f * w * s * depth + 0.03f * Belly * s;
    body.Block({0, 1.17f * s, front}, glm::vec3(0.24f * w, 0.22f, 0.03f) * s, 0.01f * s, pants, {B::Spine, B::Chest});
    body.Block({0, 1.2f * s, front + 0.016f * s}, glm::vec3(0.09f, 0.06f, 0.008f) * s, 0.0f, Shade(pants, 0.8f),
               {B::Spine, B::Chest});
    for (float x : {-1.0f, 1.0f}) {
      body.Limb(glm::vec3(x * 0.1f * w, 1.27f, front / s) * s, glm::vec3(x * 0.11f * w, 1.45f, 0.02f) * s, 0.018f * s,
                pants, {B::Chest}, {1.6f, 0.5f});
      body.Limb(glm::vec3(x * 0.11f * w, 1.45f, 0.02f) * s, glm::vec3(x * 0.09f * w, 1.12f, -0.14f * w * depth) * s,
                0.018f * s, pants, {B::Chest, B::Spine}, {1.6f, 0.5f});
      body.Ball(glm::vec3(x * 0.1f * w, 1.27f, front / s + 0.012f) * s, glm::vec3(0.014f) * s, {0.95f, 0.78f, 0.25f, 1},
                {B::Chest}, 8);
    }
  } else {
    // A belt round the waist, a little proud of the shirt and trousers.
    body.Add(MeshBuilder::Cylinder(0.166f + 0.032f * Belly, 0.035f, 24, false),
             glm::translate(glm::mat4(1), {0, 1.05f * s, 0}) * glm::scale(glm::mat4(1), {w * s, s, w * s * depth}),
             Shade(pants, 0.45f), {B::Hips, B::Spine});
  }

  // Neck and head with a face.
  body.Limb(H(B::Neck) - glm::vec3(0, 0.04f * s, 0), H(B::Head) + glm::vec3(0, 0.02f * s, 0), 0.05f * s, skin,
            {B::Chest, B::Neck, B::Head});
  // Centre of the skull, above the head joint. The face, hair and cap are all offsets from this
  // point, so moving it moves them together.
  const glm::vec3 head = H(B::Head) + glm::vec3(0, 0.09f, 0.012f) * s;
  body.Ball(head, glm::vec3(0.094f, 0.118f, 0.105f) * s, skin, {B::Head}, 20);
  body.Ball(head + glm::vec3(0, -0.075f, 0.02f) * s, glm::vec3(0.06f, 0.05f, 0.06f) * s, skin,
            {B::Head}); // jaw, flush with the face
  for (float x : {-1.0f, 1.0f}) {
    body.Ball(head + glm::vec3(x * 0.093f, 0.0f, -0.005f) * s, glm::vec3(0.016f, 0.03f, 0.022f) * s, Shade(skin, 0.93f),
              {B::Head}, 10);
    const glm::vec3 eye = head + glm::vec3(x * 0.036f, 0.02f, 0.088f) * s;
    body.Ball(eye, glm::vec3(0.019f, 0.016f, 0.012f) * s, {0.97f, 0.97f, 0.95f, 1}, {B::Head}, 10);
    body.Ball(eye + glm::vec3(0, 0, 0.01f) * s, glm::vec3(0.0095f) * s, {0.12f, 0.08f, 0.05f, 1}, {B::Head}, 8);
    // The tilt changes sign with the side, so the brows mirror each other with their outer ends
    // lower.
    body.Block(eye + glm::vec3(0, 0.026f, 0.006f) * s, glm::vec3(0.036f, 0.009f, 0.01f) * s, 0.0f, Shade(hair, 0.9f),
               {B::Head}, glm::angleAxis(x * -0.12f, glm::vec3(0, 0, 1)));
  }
  body.Ball(head + glm::vec3(0, -0.008f, 0.105f) * s, glm::vec3(0.016f, 0.024f, 0.02f) * s, Shade(skin, 0.96f),
            {B::Head}, 10);
  body.Block(head + glm::vec3(0, -0.052f, 0.095f) * s, glm::vec3(0.04f, 0.009f, 0.012f) * s, 0.0f,
             {0.62f, 0.25f, 0.24f, 1}, {B::Head});
  if (Beard) body.Ball(head + glm::vec3(0, -0.07f, 0.045f) * s, glm::vec3(0.082f, 0.06f, 0.07f) * s, hair, {B::Head});
  switch (Hair) {
  case HairStyle::Bald:
    break;
  case HairStyle::Short:
    // Raised and set back from the skull: its front reaches 0.102 against the skull's 0.105, so it
    // covers the crown and leaves the middle of the face bare.
    body.Ball(head + glm::vec3(0, 0.03f, -0.008f) * s, glm::vec3(0.1f, 0.1f, 0.11f) * s, hair, {B::Head}, 16);
    break;
  case HairStyle::Long:
    body.Ball(head + glm::vec3(0, 0.03f, -0.008f) * s, glm::vec3(0.102f, 0.104f, 0.112f) * s, hair, {B::Head}, 16);
    body.Block(head + glm::vec3(0, -0.08f, -0.06f) * s, glm::vec3(0.18f, 0.2f, 0.07f) * s, 0.03f * s, hair,
               {B::Head, B::Neck});
    break;
  case HairStyle::Curly:
    for (int i = 0; i < 9; ++i) {
      // Nine curls 40 degrees apart. The cos(3 * a) term repeats every three curls, giving heights
      // of 0.09, 0.075 and 0.075.
      const float a = static_cast<float>(i) / 9.0f * 6.2832f;
      body.Ball(head + glm::vec3(std::sin(a) * 0.06f, 0.08f + 0.01f * std::cos(3 * a), std::cos(a) * 0.06f - 0.01f) * s,
                glm::vec3(0.05f) * s, hair, {B::Head}, 10);
    }
    body.Ball(head + glm::vec3(0, 0.03f, -0.01f) * s, glm::vec3(0.1f, 0.1f, 0.108f) * s, hair, {B::Head}, 16);
    break;
  }
  if (Cap) {
    // Tops out at 0.135 above the head's centre, just over the 0.13 of short hair and the 0.134 of
    // long hair.
    body.Ball(head + glm::vec3(0, 0.05f, -0.005f) * s, glm::vec3(0.104f, 0.085f, 0.114f) * s, CapColor, {B::Head}, 16);
    body.Add(MeshBuilder::Cylinder(0.08f * s, 0.012f * s, 20),
             glm::translate(glm::mat4(1), head + glm::vec3(0, 0.055f, 0.1f) * s) *
                 glm::scale(glm::mat4(1), {1.0f, 1.0f, 0.9f}),
             Shade(CapColor, 0.85f), {B::Head});
  }

  // Arms and hands.
  for (int side = 0; side < 2; ++side) {
    // Relies on the right arm's four bones following the left arm's four in HumanBone, in the same
    // order. The fingers are further on and have their own starting value below.
    const int o = side == 0 ? 0 : 4;
    auto bone = [&](B first) { return static_cast<B>(static_cast<int>(first) + o); };
    const B shoulder = bone(B::LeftShoulder), upper = bone(B::LeftUpperArm), lower = bone(B::LeftLowerArm),
            hand = bone(B::LeftHand);
    // The left arm lies at negative x, so inward is positive for it and negative for the right.
    const float inward = side == 0 ? 0.012f : -0.012f;
    body.Ball(H(upper) + glm::vec3(inward * w, -0.006f, 0) * s, glm::vec3(0.056f * w, 0.054f, 0.056f) * s, shirt,
              {B::Chest, shoulder, upper});
    body.Limb(H(upper), H(lower), 0.05f * w * s, shirt, {B::Chest, upper, lower});
    body.Limb(H(lower), H(hand), 0.041f * w * s, LongSleeves ? shirt : skin, {upper, lower, hand});
    const float x = side == 0 ? -1.0f : 1.0f;
    body.Block(H(hand) + glm::vec3(x * 0.004f, -0.048f, 0.005f) * s, glm::vec3(0.032f, 0.085f, 0.075f) * s, 0.014f * s,
               skin, {lower, hand});
    const B first = side == 0 ? B::LeftThumbProximal : B::RightThumbProximal;
    for (int f = 0; f < 5; ++f) {
      // Each finger takes three consecutive values, proximal to distal, with the thumb first: f =
      // 3 starts 9 after the thumb's first bone.
      const B proximal = static_cast<B>(static_cast<int>(first) + f * 3);
      const B middle = static_cast<B>(static_cast<int>(proximal) + 1),
              distal = static_cast<B>(static_cast<int>(proximal) + 2);
      const float r = (f == 0 ? 0.011f : 0.0095f) * s;
      if (detail == Detail::Distant) {
        // A finger or two pixels wide: one piece that still bends with its three bones.
        body.Limb(H(proximal), tails[static_cast<size_t>(distal)], r * 0.9f, skin, {proximal, middle, distal}, {1, 1},
                  4);
        continue;
      }
      for (int k = 0; k < 3; ++k) {
        const B b = static_cast<B>(static_cast<int>(proximal) + k);
        // Each piece lists one bone only, so it turns rigidly with that bone.
        body.Limb(H(b), tails[static_cast<size_t>(b)], r * (1.0f - 0.1f * k), skin, {b}, {1, 1}, 4);
      }
    }
  }

  // Legs and shoes.
  for (int side = 0; side < 2; ++side) {
    const int o = side == 0 ? 0 : 4;
    auto bone = [&](B first) { return static_cast<B>(static_cast<int>(first) + o); };
    const B thigh = bone(B::LeftUpperLeg), shin = bone(B::LeftLowerLeg), foot = bone(B::LeftFoot),
            toes = bone(B::LeftToes);
    body.Limb(H(thigh), H(shin), 0.078f * w * s, pants, {B::Hips, thigh, shin});
    // Ends slightly above the ankle joint, inside the shoe, so the trouser leg shows no open end.
    body.Limb(H(shin), H(foot) + glm::vec3(0, 0.02f, 0) * s, 0.058f * w * s, pants, {thigh, shin, foot});
    body.Block(H(foot) + glm::vec3(0, -0.045f, 0.05f) * s, glm::vec3(0.1f * w, 0.085f, 0.27f) * s, 0.035f * s,
               ShoeColor, {shin, foot, toes});
    // With s at 1 the ankle is at 0.09, so the sole is centred at 0.007 and spans -0.002 to 0.016:
    // it touches the ground and overlaps the shoe, whose underside is at 0.0025.
    body.Block(H(foot) + glm::vec3(0, -0.083f, 0.05f) * s, glm::vec3(0.105f * w, 0.018f, 0.28f) * s, 0.0f,
               Shade(ShoeColor, 0.5f), {foot, toes});
  }

  return body.Finish(weights);
}

// The steps depend on each other: the joint table comes first, then the bone objects and paths,
// then the segments, and last the meshes, whose weights need the finished segments.
void CharacterModel::Awake() {
  const float s = Height / 1.75f;
  const float w = Build;
  // Positions are in character space with the feet near y = 0, not relative to the parent; the
  // offsets are worked out when the objects are created.
  std::vector<BoneDef> defs = {
      {B::Hips, B::Hips, {0, 0.95f * s, 0}},
      {B::Spine, B::Hips, {0, 1.07f * s, 0}},
      {B::Chest, B::Spine, {0, 1.25f * s, 0}},
      {B::Neck, B::Chest, {0, 1.47f * s, 0}},
      {B::Head, B::Neck, {0, 1.56f * s, 0.0f}},
      {B::Jaw, B::Head, {0, 1.58f * s, 0.04f * s}},
      {B::LeftEye, B::Head, {-0.036f * s, 1.655f * s, 0.09f * s}},
      {B::RightEye, B::Head, {0.036f * s, 1.655f * s, 0.09f * s}},
  };
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? -1.0f : 1.0f;
    // The same spacing of four between left and right that BuildBody relies on; here it serves
    // both the arm and the leg bones.
    const int o = side == 0 ? 0 : 4;
    const int leg = side == 0 ? 0 : 4;
    auto bone = [](B first, int offset) { return static_cast<B>(static_cast<int>(first) + offset); };
    const glm::vec3 shoulder(x * 0.07f * w, 1.43f * s, 0.0f);
    const glm::vec3 upper(x * 0.19f * w, 1.41f * s, 0.0f);
    const glm::vec3 elbow(x * 0.22f * w, 1.12f * s, -0.01f);
    const glm::vec3 wrist(x * 0.235f * w, 0.87f * s, 0.01f);
    defs.push_back({bone(B::LeftShoulder, o), B::Chest, shoulder});
    defs.push_back({bone(B::LeftUpperArm, o), bone(B::LeftShoulder, o), upper});
    defs.push_back({bone(B::LeftLowerArm, o), bone(B::LeftUpperArm, o), elbow});
    defs.push_back({bone(B::LeftHand, o), bone(B::LeftLowerArm, o), wrist});
    const glm::vec3 hip(x * 0.095f * w, 0.9f * s, 0), knee(x * 0.1f * w, 0.5f * s, 0.015f),
        ankle(x * 0.1f * w, 0.09f * s, -0.01f);
    defs.push_back({bone(B::LeftUpperLeg, leg), B::Hips, hip});
    defs.push_back({bone(B::LeftLowerLeg, leg), bone(B::LeftUpperLeg, leg), knee});
    defs.push_back({bone(B::LeftFoot, leg), bone(B::LeftLowerLeg, leg), ankle});
    defs.push_back({bone(B::LeftToes, leg), bone(B::LeftFoot, leg), ankle + glm::vec3(0, -0.05f, 0.13f) * s});
    // Fingers hang from the palm, spread front to back; the thumb leaves it forwards.
    const B fingerBase = side == 0 ? B::LeftThumbProximal : B::RightThumbProximal;
    const float spreads[5] = {0.035f, 0.026f, 0.009f, -0.008f, -0.024f};
    for (int f = 0; f < 5; ++f) {
      glm::vec3 at = f == 0 ? wrist + glm::vec3(-x * 0.012f, -0.035f, spreads[0]) * s
                            : wrist + glm::vec3(0, -0.088f, spreads[f]) * s;
      // The finger with f = 2 has the longest step, 0.03; its neighbours have 0.028 and f = 4 has
      // 0.026. The thumb has a step of its own that leads forwards.
      const glm::vec3 step =
          f == 0 ? glm::vec3(-x * 0.004f, -0.022f, 0.016f) * s : glm::vec3(0, -0.03f + 0.002f * std::abs(f - 2), 0) * s;
      // The first joint hangs from the hand and each later one from the joint before it.
      B parent = side == 0 ? B::LeftHand : B::RightHand;
      for (int k = 0; k < 3; ++k) {
        const B b = static_cast<B>(static_cast<int>(fingerBase) + f * 3 + k);
        defs.push_back({b, parent, at});
        parent = b;
        // Each step is shorter than the last: 0.03 is followed by 0.0246. The advance after the
        // third joint is not stored, as the fingertip is set with the tails.
        at += step * (1.0f - 0.18f * k);
      }
    }
  }

  // The armature: one object per bone, local offsets from the parent, no rest rotations.
  std::array<glm::vec3, kHumanBoneCount> heads{};
  // Indexed by HumanBone; a value with no row in the table stays null.
  std::array<Transform*, kHumanBoneCount> bones{};
  std::array<std::string, kHumanBoneCount> paths{};
  GameObject& armature = Scene::CreateChild(GetGameObject(), "Armature");
  m_avatar = std::make_shared<Avatar>();
  m_avatar->name = GetGameObject().Name() + " Avatar";
  for (const BoneDef& d : defs) {
    const size_t i = static_cast<size_t>(d.bone);
    heads[i] = d.at;
    const bool root = d.parent == d.bone;
    // Dereferences the parent's entry, which is set only if its row came earlier.
    GameObject& parent = root ? armature : bones[static_cast<size_t>(d.parent)]->GetGameObject();
    GameObject& o = Scene::CreateChild(parent, std::string(HumanBoneName(d.bone)));
    // Plain subtraction is enough because the bones have no rest rotation. The jaw at (0, 1.58,
    // 0.04) under the head at (0, 1.56, 0) gets (0, 0.02, 0.04).
    o.GetTransform().SetLocalPosition(root ? d.at : d.at - heads[static_cast<size_t>(d.parent)]);
    bones[i] = &o.GetTransform();
    // The path begins at the armature, so it is relative to this component's object, and it must
    // match the names given to the objects above.
    paths[i] = (root ? std::string("Armature") : paths[static_cast<size_t>(d.parent)]) + "/" +
               std::string(HumanBoneName(d.bone));
    m_avatar->Map(d.bone, paths[i]);
  }
  // Each bone's segment runs to its main child (or a short way on at the ends of chains).
  std::array<glm::vec3, kHumanBoneCount> tails = heads;
  // A tail still equal to its head means that no child has been taken yet, so the first child in
  // the table wins. The exact comparison works because the tails began as a copy.
  for (const BoneDef& d : defs)
    if (d.parent != d.bone && tails[static_cast<size_t>(d.parent)] == heads[static_cast<size_t>(d.parent)])
      tails[static_cast<size_t>(d.parent)] = d.at;
  // The trunk's links are set by name, so they do not depend on which child is listed first.
  tails[static_cast<size_t>(B::Spine)] = heads[static_cast<size_t>(B::Chest)];
  tails[static_cast<size_t>(B::Chest)] = heads[static_cast<size_t>(B::Neck)];
  tails[static_cast<size_t>(B::Hips)] = heads[static_cast<size_t>(B::Spine)];
  // The loop chose the jaw as the head's child; the segment should run up through the skull
  // instead.
  tails[static_cast<size_t>(B::Head)] = heads[static_cast<size_t>(B::Head)] + glm::vec3(0, 0.18f * s, 0);
  // Likewise replaces the thumb, the hand's first child, with a line straight down the palm.
  for (B hand : {B::LeftHand, B::RightHand})
    tails[static_cast<size_t>(hand)] = heads[static_cast<size_t>(hand)] + glm::vec3(0, -0.08f * s, 0);
  // Gives the last joint of each finger a short tip, without which its capsule in BuildBody would
  // have zero length. Starting at the left thumb, the loop relies on the finger bones being at the
  // end of HumanBone.
  for (int i = static_cast<int>(B::LeftThumbProximal); i < kHumanBoneCount; ++i)
    if (tails[static_cast<size_t>(i)] == heads[static_cast<size_t>(i)])
      tails[static_cast<size_t>(i)] = heads[static_cast<size_t>(i)] + glm::vec3(0, -0.015f * s, 0);
  // Toes have no child either; their segment points forwards along +z.
  for (B toe : {B::LeftToes, B::RightToes})
    tails[static_cast<size_t>(toe)] = heads[static_cast<size_t>(toe)] + glm::vec3(0, 0, 0.06f * s);

  // Each level has its own vertices and so needs its own weights; one list cannot serve another
  // level's mesh.
  std::vector<SkinWeight> weights, distantWeights, shadowWeights;
  auto mesh = std::make_shared<Mesh>(BuildBody(heads, tails, Detail::Full, weights));
  auto distant = std::make_shared<Mesh>(BuildBody(heads, tails, Detail::Distant, distantWeights));
  auto shadow = std::make_shared<Mesh>(BuildBody(heads, tails, Detail::Shadow, shadowWeights));
  GameObject& bodyObject = Scene::CreateChild(GetGameObject(), "Body");
  // A new child object does not rely on a default layer here: the body takes the character's own.
  bodyObject.SetLayer(GetGameObject().Layer());
  auto& renderer = bodyObject.AddComponent<SkinnedMeshRenderer>();
  renderer.SetSharedMesh(std::move(mesh));
  // Weigh stores HumanBone values as bone indices, so this list must keep that order and its null
  // entries; closing the gaps would attach vertices to the wrong bones.
  std::vector<Transform*> boneList(bones.begin(), bones.end());
  renderer.SetSkin(std::move(boneList), std::move(weights));
  renderer.SetLevelOfDetail(std::move(distant), std::move(distantWeights), kDistantBelow);
  renderer.SetShadowLevelOfDetail(std::move(shadow), std::move(shadowWeights));
  // The Animator is optional. By this point the objects named in the avatar's paths exist.
  if (auto* animator = GetGameObject().GetComponent<Animator>()) animator->SetAvatar(m_avatar);
}

} // namespace tq
