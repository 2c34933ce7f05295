#pragma once
// The animation controller component: runs a controller asset's state machine on this object
// and poses the model mapped by its avatar (or the object paths the clips name).
//
// Evaluated once per frame by the AnimationSystem, after routines (World::RunFrame), and not at
// all while disabled, which freezes the pose. After each evaluation the root motion goes to the
// OnAnimatorMove of the object's behaviours when one overrides it, else (with applyRootMotion)
// it moves the object. Play and the cross-fades take effect at the next evaluation. Steady
// evaluation allocates nothing; binding (first evaluation, Rebind, a new avatar or controller) does.

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorTypes.h"
#include "engine/animation/Avatar.h"
#include "engine/animation/HumanBone.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/reflect/AssetRef.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/timeline/TimelineAnimationTarget.h"

#include <array>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

namespace tq {

class SkinnedMeshRenderer;

class TypeRegistry;

class Animator final : public Behaviour, public TimelineAnimationTarget {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  /// The state machine asset (scene files: a controller name). Change it with SetController.
  AssetRef<AnimatorController> controller;
  /// Humanoid bone map (scene files: an avatar name). Change it with SetAvatar.
  AssetRef<Avatar> avatar;
  /// Root curves move the object (or reach OnAnimatorMove); off = clips play in place.
  bool applyRootMotion = false;
  /// Playback speed factor of every layer.
  float speed = 1.0f;

  // --- Parameters (a missing name or a wrong type logs a warning and does nothing) ----------
  void SetFloat(std::string_view name, float value);
  /// Moves the parameter toward `value` like a critically damped spring reaching it in about
  /// `dampTime` seconds, for a frame of `deltaTime` seconds.
  void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
  float GetFloat(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  /// Sets a trigger; the first transition it lets through clears it.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  /// True when the controller has a parameter of that name.
  bool HasParameter(std::string_view name) const;

  // --- States ----------------------------------------------------------------------------------
  /// Plays `state` on `layer` (-1: the first layer that has it) from `normalizedTime` (NaN:
  /// from the start, or on from where it is when it already plays).
  void Play(std::string_view state, int layer = -1, float normalizedTime = std::numeric_limits<float>::quiet_NaN());
  /// Fades to `state` over `normalizedDuration` of the current state's length.
  void CrossFade(std::string_view state, float normalizedDuration, int layer = -1, float normalizedOffset = 0.0f);
  /// Fades to `state` over `seconds`; the destination starts `fixedOffset` seconds in.
  void CrossFadeInFixedTime(std::string_view state, float seconds, int layer = -1, float fixedOffset = 0.0f);
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  /// The state being faded to; `valid` false when the layer is not fading.
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  AnimatorTransitionInfo GetAnimatorTransitionInfo(int layer) const;
  bool IsInTransition(int layer) const;
  int LayerCount() const;
  float GetLayerWeight(int layer) const;
  /// Weight 0..1 of layer `layer` (layer 0 always plays in full).
  void SetLayerWeight(int layer, float weight);

  // --- Root motion of the last evaluation ---------------------------------------------------------
  /// World-space travel of the last evaluation, metres.
  glm::vec3 DeltaPosition() const { return m_deltaPosition; }
  /// World-space turn of the last evaluation.
  glm::quat DeltaRotation() const { return m_deltaRotation; }

  // --- Binding ---------------------------------------------------------------------------------
  /// Uses `avatar` for the humanoid bones from the next evaluation on; parameters keep their values.
  void SetAvatar(std::shared_ptr<Avatar> newAvatar);
  Avatar* GetAvatar() const { return avatar.Get(); }
  /// Replaces the state machine; nullptr removes it (the pose then stays as others leave it,
  /// e.g. a cutscene). The layers restart in their default states.
  void SetController(std::shared_ptr<AnimatorController> newController);
  /// The state machine asset now in use (nullptr when removed).
  AnimatorController* RuntimeController() const { return controller.Get(); }
  /// The same, shared, for keeping it while it is removed (a cutscene) and giving it back.
  const std::shared_ptr<AnimatorController>& SharedController() const { return controller.asset; }
  /// The transform the avatar maps `bone` to, or nullptr.
  Transform* GetBoneTransform(HumanBone bone);
  /// Looks up the bones and object paths again and restarts the layers in their default states.
  void Rebind();
  /// The controller's clips in order (empty without a controller).
  const std::vector<std::shared_ptr<AnimationClip>>& AnimationClips() const;

  /// One evaluation of `deltaTime` seconds. Called by the AnimationSystem (and tests).
  void Evaluate(float deltaTime);

  // --- Timeline control (a humanoid track of a cutscene) ------------------------------------------
  // While a timeline holds the character the state machine is not evaluated; the track's clips,
  // found among the controller's clips or else loaded by name, pose the avatar's bones from the
  // bind pose. Root curves are not applied here: the track moves the object by RootMotion.
  void BeginTimelineControl() override;
  void SampleClip(const std::string& clip, float clipTime, float weight) override;
  Motion RootMotion(const std::string& clip, float fromTime, float toTime) const override;
  float ClipLength(const std::string& clip) const override;
  void EndTimelineControl() override;
  /// True while a timeline poses this character.
  bool UnderTimelineControl() const { return m_timelineControl; }

  void OnEnable() override;
  void OnDisable() override;

private:
  struct Rest {
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1.0f};
  };
  struct Slot {
    Ref<Transform> transform; // reads as none once the bone is destroyed
    bool humanoid = false;
    bool writePosition = false, writeRotation = false, writeScale = false;
    Rest rest;
    glm::vec3 position{0.0f}, layerPosition{0.0f};
    glm::quat rotation{1, 0, 0, 0}, layerRotation{0, 0, 0, 0};
    glm::vec3 scale{1.0f}, layerScale{0.0f};
    float weightPosition = 0, weightRotation = 0, weightScale = 0;
  };
  struct FloatSlot {
    Ref<SkinnedMeshRenderer> renderer;
    int shape = -1;
    int parameter = -1;
    float value = 0, layerValue = 0, weight = 0;
    bool written = false;
  };
  struct CurveBinding {
    int slot = -1; // Slot or FloatSlot index; -1 = nothing to drive
    bool root = false;
  };
  struct Playing {
    int state = -1;
    float time = 0.0f;     // normalised
    float previous = 0.0f; // normalised, at the start of this evaluation
    bool entered = false;  // Enter ran in an earlier evaluation
  };
  struct LayerRun {
    Playing current, next;
    float fadeElapsed = 0.0f, fadeDuration = 0.0f;
    float weight = 1.0f;
    std::vector<float> weightsA, weightsB;                          // blend-tree child weights of current and next
    std::vector<std::unique_ptr<StateMachineBehaviour>> behaviours; // all states, flattened
    std::vector<std::pair<int, int>> behaviourRange;                // per state: first, count
    std::vector<uint8_t> maskSlots, maskFloats;                     // 1 where the layer may move the slot
  };
  enum class Request { None, Play, Fade };
  struct Pending {
    Request kind = Request::None;
    int state = -1;
    float time = 0.0f;
    float duration = 0.0f;
    bool fixed = false;
  };

  void EnsureBound();
  /// Queues a fade to `state`: `duration` and `offset` are normalised, or seconds with `fixedTime`.
  void QueueFade(std::string_view state, float duration, int layer, float offset, bool fixedTime);
  void Bind();
  Transform* ResolvePath(const std::string& path) const;
  Rest RestOf(Transform& t);
  int Param(std::string_view name, AnimatorParameterType type, bool warn) const;
  int ResolveLayer(std::string_view state, int layer) const;

  void StepLayer(int layer, float dt);
  void ApplyPending(int layer);
  bool StartTransitions(int layer);
  bool ConditionsPass(const AnimatorController::Transition& t, const Playing& from, bool anyState) const;
  void BeginFade(int layer, int state, float seconds, float offset);
  void CallEnter(int layer, const Playing& p);
  void CallUpdate(int layer, const Playing& p);
  void CallExit(int layer, const Playing& p);
  AnimatorStateInfo Info(int layer, const Playing& p) const;
  float MotionLength(const AnimatorController::Motion& m, std::vector<float>& weights) const;
  float LengthWith(const AnimatorController::Motion& m, const std::vector<float>& weights) const;
  void MotionWeights(const AnimatorController::Motion& m, std::vector<float>& weights) const;
  float StateSpeed(const AnimatorController::State& s) const;

  void SampleLayers();
  void SampleMotion(int layer, const Playing& p, const std::vector<float>& weights, float weight);
  void SampleClip(int layer, int clip, float time, float weight);
  void AddRootMotion(int clip, const Playing& p, float weight);
  void FireEvents(const Playing& p, const std::vector<float>& weights, int layer);
  void WritePose();
  void HandOverRootMotion();

  const AnimationClip* TimelineClip(const std::string& name) const;

  bool m_timelineControl = false;
  mutable std::vector<std::shared_ptr<AnimationClip>> m_timelineClips; // loaded by name for tracks
  mutable std::vector<std::string> m_missingClips;                     // reported once each
  std::shared_ptr<AnimatorController> m_bound;
  std::shared_ptr<Avatar> m_boundAvatar;
  bool m_bindDone = false;
  bool m_keepParameters = false; // the next bind is for a new avatar only
  std::array<Ref<Transform>, kHumanBoneCount> m_bones{};
  std::vector<Slot> m_slots;
  std::vector<FloatSlot> m_floats;
  std::vector<std::vector<CurveBinding>> m_curveBindings; // per clip, per curve
  std::vector<float> m_params;
  std::vector<float> m_paramVelocity;
  std::vector<LayerRun> m_layers;
  std::vector<Pending> m_pending;
  std::vector<std::pair<Transform*, Rest>> m_rests; // first-seen pose of every bound transform
  glm::vec3 m_rootDelta{0.0f};
  glm::quat m_rootTurn{1, 0, 0, 0};
  glm::vec3 m_deltaPosition{0.0f};
  glm::quat m_deltaRotation{1, 0, 0, 0};
  bool m_evaluating = false;
};

} // namespace tq
