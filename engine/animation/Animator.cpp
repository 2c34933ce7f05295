/*
 * Runs a controller's layered state machine and turns it into a pose on the object's transforms.
 * Bind resolves the curves once into slots that later frames reach by index. Evaluate then steps
 * the layers (requests, time, transitions, callbacks), samples the playing states into the slots,
 * blends the layers from the bottom up, writes the result and hands over the root motion. Play and
 * the fades only queue a request, which shows at the next Evaluate. While a timeline has control
 * this path stands still, and SampleClip by name poses the object from the same rest poses.
 */
#include "engine/animation/Animator.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/io/Resources.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cmath>

namespace tq {
namespace {

using Ctrl = AnimatorController;
const glm::quat kIdentity(1, 0, 0, 0);

// q and -q are the same rotation, but adding them cancels out; flipping q to the reference's side
// keeps sums and blends on the short way round.
glm::quat Aligned(const glm::quat& q, const glm::quat& reference) { return glm::dot(q, reference) < 0.0f ? -q : q; }

float Fraction(float normalized) { return normalized - std::floor(normalized); }

// Turns normalized time into clip seconds. For a 2 s clip, 2.25 becomes 0.5 s when it loops and 2
// s, the held last pose, when it does not.
float ClipTime(const AnimationClip& clip, float normalized) {
  return clip.loop ? Fraction(normalized) * clip.length : std::clamp(normalized, 0.0f, 1.0f) * clip.length;
}

bool MotionLoops(const Ctrl& c, const Ctrl::Motion& m) {
  if (m.kind == Ctrl::MotionKind::Clip) return c.clips[static_cast<size_t>(m.clip)]->loop;
  if (!m.children.empty()) return c.clips[static_cast<size_t>(m.children.front().clip)]->loop;
  return false;
}

} // namespace

// --- Parameters --------------------------------------------------------------------------------

int Animator::Param(std::string_view name, AnimatorParameterType type, bool warn) const {
  // Without a bound controller every lookup gives -1. So does a name that exists with another
  // type, which keeps callers from reading, say, a trigger as a float.
  const int index = m_bound ? m_bound->FindParameter(name) : -1;
  if (index >= 0 && m_bound->parameters[static_cast<size_t>(index)].type == type) return index;
  if (warn) {
    if (index < 0)
      Log::Warning("Animator on '{}': no parameter \"{}\"", GetGameObject().Name(), name);
    else
      Log::Warning("Animator on '{}': parameter \"{}\" has another type", GetGameObject().Name(), name);
  }
  return -1;
}

void Animator::SetFloat(std::string_view name, float value) {
  EnsureBound();
  // A NaN or infinity stored here would spread into blend weights and from there into the pose, so
  // the old value stays.
  if (!std::isfinite(value)) {
    Log::Warning("Animator on '{}': parameter \"{}\" refused the non-finite value {}", GetGameObject().Name(), name,
                 value);
    return;
  }
  if (int p = Param(name, AnimatorParameterType::Float, true); p >= 0) {
    m_params[static_cast<size_t>(p)] = value;
    // A direct set ends any damped approach, so a later damped call starts from rest.
    m_paramVelocity[static_cast<size_t>(p)] = 0.0f;
  }
}

void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
  EnsureBound();
  const int p = Param(name, AnimatorParameterType::Float, true);
  if (p < 0 || !std::isfinite(value)) return;
  float& current = m_params[static_cast<size_t>(p)];
  float& velocity = m_paramVelocity[static_cast<size_t>(p)];
  if (dampTime <= 0.0f) {
    current = value;
    velocity = 0.0f;
    return;
  }
  if (deltaTime <= 0.0f) return;
  // Critically damped spring, stepped with the usual rational fit of exp(-omega * dt).
  const float omega = 2.0f / dampTime;
  // Going from 0 to 1 at rest with dampTime 0.2 and deltaTime 0.02: x is 0.2, decay 0.819, change
  // -1, temp -0.2. The value moves to 1 - 1.2 * 0.819 = 0.017 and the velocity to 1.64, from which
  // the next call carries on.
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - value;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  current = value + (change + temp) * decay;
}

float Animator::GetFloat(std::string_view name) const {
  // A const read can't bind, so before the first bind it gives 0 quietly; the warning is kept for
  // a bound controller that lacks the parameter.
  const int p = Param(name, AnimatorParameterType::Float, m_bound != nullptr);
  return p >= 0 ? m_params[static_cast<size_t>(p)] : 0.0f;
}

void Animator::SetBool(std::string_view name, bool value) {
  EnsureBound();
  if (int p = Param(name, AnimatorParameterType::Bool, true); p >= 0)
    m_params[static_cast<size_t>(p)] = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(std::string_view name) const {
  const int p = Param(name, AnimatorParameterType::Bool, m_bound != nullptr);
  return p >= 0 && m_params[static_cast<size_t>(p)] != 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
  EnsureBound();
  if (int p = Param(name, AnimatorParameterType::Int, true); p >= 0)
    m_params[static_cast<size_t>(p)] = static_cast<float>(value);
}

int Animator::GetInteger(std::string_view name) const {
  const int p = Param(name, AnimatorParameterType::Int, m_bound != nullptr);
  return p >= 0 ? static_cast<int>(m_params[static_cast<size_t>(p)]) : 0;
}

// Stays set across frames until a transition with this condition starts, ResetTrigger clears it or
// a bind restores the defaults. Setting it twice before then counts once.
void Animator::SetTrigger(std::string_view name) {
  EnsureBound();
  if (int p = Param(name, AnimatorParameterType::Trigger, true); p >= 0) m_params[static_cast<size_t>(p)] = 1.0f;
}

void Animator::ResetTrigger(std::string_view name) {
  EnsureBound();
  if (int p = Param(name, AnimatorParameterType::Trigger, true); p >= 0) m_params[static_cast<size_t>(p)] = 0.0f;
}

bool Animator::HasParameter(std::string_view name) const {
  return controller && controller.Get()->FindParameter(name) >= 0;
}

// --- States ------------------------------------------------------------------------------------

int Animator::ResolveLayer(std::string_view state, int layer) const {
  if (!m_bound) return -1;
  // A given layer must hold the state itself; a negative one searches from the base layer up and
  // takes the first match.
  if (layer >= 0) return m_bound->FindState(layer, state) >= 0 ? layer : -1;
  for (int l = 0; l < static_cast<int>(m_bound->layers.size()); ++l)
    if (m_bound->FindState(l, state) >= 0) return l;
  return -1;
}

// Only queues: StepLayer applies the request at the layer's next step, and a later Play or fade on
// the same layer replaces it until then. A NaN normalizedTime means that no start time was asked
// for, see ApplyPending.
void Animator::Play(std::string_view state, int layer, float normalizedTime) {
  EnsureBound();
  const int l = ResolveLayer(state, layer);
  if (l < 0) {
    Log::Warning("Animator on '{}': no state \"{}\" to play", GetGameObject().Name(), state);
    return;
  }
  m_pending[static_cast<size_t>(l)] = {Request::Play, m_bound->FindState(l, state), normalizedTime, 0.0f, false};
}

// Duration and offset are fractions of the current and the target state's length; the fixed-time
// version takes seconds. ApplyPending converts them when the request is carried out.
void Animator::CrossFade(std::string_view state, float normalizedDuration, int layer, float normalizedOffset) {
  QueueFade(state, normalizedDuration, layer, normalizedOffset, false);
}

void Animator::CrossFadeInFixedTime(std::string_view state, float seconds, int layer, float fixedOffset) {
  QueueFade(state, seconds, layer, fixedOffset, true);
}

void Animator::QueueFade(std::string_view state, float duration, int layer, float offset, bool fixedTime) {
  EnsureBound();
  const int l = ResolveLayer(state, layer);
  if (l < 0) {
    Log::Warning("Animator on '{}': no state \"{}\" to fade to", GetGameObject().Name(), state);
    return;
  }
  m_pending[static_cast<size_t>(l)] = {Request::Fade, m_bound->FindState(l, state), offset, std::max(0.0f, duration),
                                       fixedTime};
}

// p has to be the layer's own current or next entry, since its address decides which weight array
// gives the length; a copy of next would be measured with the current state's weights.
AnimatorStateInfo Animator::Info(int layer, const Playing& p) const {
  AnimatorStateInfo info;
  if (!m_bound || p.state < 0) return info;
  const auto& L = m_layers[static_cast<size_t>(layer)];
  const auto& s = m_bound->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(p.state)];
  info.name = s.name;
  info.nameHash = s.hash;
  info.normalizedTime = p.time;
  info.length = LengthWith(s.motion, &p == &L.next ? L.weightsB : L.weightsA);
  info.speed = StateSpeed(s);
  info.loop = MotionLoops(*m_bound, s.motion);
  info.valid = true;
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (!m_bound || layer < 0 || layer >= LayerCount()) return {};
  return Info(layer, m_layers[static_cast<size_t>(layer)].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (!m_bound || layer < 0 || layer >= LayerCount()) return {};
  return Info(layer, m_layers[static_cast<size_t>(layer)].next);
}

AnimatorTransitionInfo Animator::GetAnimatorTransitionInfo(int layer) const {
  if (!IsInTransition(layer)) return {};
  const auto& L = m_layers[static_cast<size_t>(layer)];
  // BeginFade gives a layer a next state only with a duration above 0, so this division is
  // defined.
  return {std::clamp(L.fadeElapsed / L.fadeDuration, 0.0f, 1.0f), L.fadeDuration, true};
}

bool Animator::IsInTransition(int layer) const {
  return m_bound && layer >= 0 && layer < LayerCount() && m_layers[static_cast<size_t>(layer)].next.state >= 0;
}

int Animator::LayerCount() const { return m_bound ? static_cast<int>(m_layers.size()) : 0; }

float Animator::GetLayerWeight(int layer) const {
  return layer >= 0 && layer < LayerCount() ? m_layers[static_cast<size_t>(layer)].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
  EnsureBound();
  if (layer < 0 || layer >= LayerCount() || !std::isfinite(weight)) {
    Log::Warning("Animator on '{}': no layer {} (or a non-finite weight)", GetGameObject().Name(), layer);
    return;
  }
  m_layers[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

// --- Binding -----------------------------------------------------------------------------------

void Animator::SetAvatar(std::shared_ptr<Avatar> newAvatar) {
  avatar.name = newAvatar ? newAvatar->name : std::string();
  avatar.asset = std::move(newAvatar);
  // The bind waits for the next use. Parameters are to survive it, as the state machine stays the
  // same and only the skeleton changes.
  m_bindDone = false;
  m_keepParameters = true;
}

void Animator::SetController(std::shared_ptr<AnimatorController> newController) {
  controller.name = newController ? newController->name : std::string();
  controller.asset = std::move(newController);
  m_bindDone = false;
  m_keepParameters = false;
}

Transform* Animator::GetBoneTransform(HumanBone bone) {
  EnsureBound();
  const int i = static_cast<int>(bone);
  return i >= 0 && i < kHumanBoneCount ? m_bones[static_cast<size_t>(i)].Get() : nullptr;
}

// Forces a fresh bind even with the same controller and avatar, for example after children were
// added. Layer states restart, and parameters go back to their defaults unless a SetAvatar is
// still waiting to be bound.
void Animator::Rebind() {
  m_bindDone = false;
  EnsureBound();
}

const std::vector<std::shared_ptr<AnimationClip>>& Animator::AnimationClips() const {
  static const std::vector<std::shared_ptr<AnimationClip>> kNone;
  return controller ? controller.Get()->clips : kNone;
}

// Comparing the assets as well catches a controller or avatar assigned without the setters. Bind
// sets m_bindDone even when nothing is assigned, so an empty animator doesn't bind again on each
// call.
void Animator::EnsureBound() {
  if (!m_bindDone || m_bound != controller.asset || m_boundAvatar != avatar.asset) Bind();
}

Transform* Animator::ResolvePath(const std::string& path) const {
  if (path.empty()) return &GetTransform();
  if (Transform* t = GetTransform().Find(path)) return t;
  // Another model's avatar (a roster swapping looks) names its bones from that model's root:
  // take the descendant with the bone's own name, preferring an active one.
  const std::string_view last =
      std::string_view(path).substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  // Two depth-first passes, active objects first, then all of them. For "Hips/Spine" the name
  // looked for is "Spine"; the animator's own object never matches.
  for (bool activeOnly : {true, false}) {
    std::vector<Transform*> stack{&GetTransform()};
    while (!stack.empty()) {
      Transform* t = stack.back();
      stack.pop_back();
      if (activeOnly && !t->GetGameObject().ActiveInHierarchy()) continue;
      if (t != &GetTransform() && t->GetGameObject().Name() == last) return t;
      for (int i = t->ChildCount() - 1; i >= 0; --i) stack.push_back(&t->GetChild(i));
    }
  }
  return nullptr;
}

// Records a transform's local pose the first time it is asked for and returns that record from
// then on. A rebind in mid-animation thus still measures bone curves from the original pose and
// not from where the last frame left it.
Animator::Rest Animator::RestOf(Transform& t) {
  for (const auto& [known, rest] : m_rests)
    if (known == &t) return rest;
  Rest rest{t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
  m_rests.emplace_back(&t, rest);
  return rest;
}

// Builds what evaluation reaches by index: slots for transforms and floats, one binding per curve
// and the running state of each layer. Bones come first, then the clips' curves, then the layers,
// whose masks need the finished slot lists. Layer states and queued requests start over.
void Animator::Bind() {
  // A new avatar on the same state machine (a roster swapping looks) keeps the parameters.
  const bool sameController = m_keepParameters && m_bound == controller.asset && m_bound != nullptr;
  std::vector<float> keptParams;
  if (sameController) keptParams = m_params;
  m_keepParameters = false;
  m_bindDone = true;
  m_bound = controller.asset;
  m_boundAvatar = avatar.asset;
  m_slots.clear();
  m_floats.clear();
  m_curveBindings.clear();
  m_layers.clear();
  m_pending.clear();
  for (auto& bone : m_bones) bone.Reset();
  std::vector<std::string> slotNames;
  std::array<int, kHumanBoneCount> boneSlot;
  boneSlot.fill(-1);
  // One slot per transform, however many curves drive it. The first name sticks, and as bones are
  // added first, a mapped bone is masked by its human bone name even if a clip also reaches it by
  // path.
  auto slotFor = [&](Transform* t, const std::string& name) {
    for (size_t i = 0; i < m_slots.size(); ++i)
      if (m_slots[i].transform.Get() == t) return static_cast<int>(i);
    Slot s;
    s.transform = t;
    s.rest = RestOf(*t);
    m_slots.push_back(s);
    slotNames.push_back(name);
    return static_cast<int>(m_slots.size()) - 1;
  };
  if (m_boundAvatar)
    for (int b = 0; b < kHumanBoneCount; ++b) {
      const std::string& path = m_boundAvatar->paths[static_cast<size_t>(b)];
      Transform* t = path.empty() ? nullptr : ResolvePath(path);
      if (!t) continue;
      m_bones[static_cast<size_t>(b)] = t;
      const int s = slotFor(t, std::string(HumanBoneName(static_cast<HumanBone>(b))));
      // Every mapped bone is written each evaluation, so solvers that run after animation
      // (IK, look-at) start from the animated pose and never add up over frames.
      m_slots[static_cast<size_t>(s)].humanoid = true;
      m_slots[static_cast<size_t>(s)].writePosition = m_slots[static_cast<size_t>(s)].writeRotation = true;
      boneSlot[static_cast<size_t>(b)] = s;
    }
  // An avatar alone is enough for GetBoneTransform and for timeline clips, so the bones are
  // resolved before this exit.
  if (!m_bound) return;

  m_params.resize(m_bound->parameters.size());
  m_paramVelocity.assign(m_bound->parameters.size(), 0.0f);
  for (size_t i = 0; i < m_params.size(); ++i) m_params[i] = m_bound->parameters[i].defaultValue;
  if (sameController && keptParams.size() == m_params.size()) m_params = keptParams;

  for (const auto& clip : m_bound->clips) {
    // m_curveBindings runs parallel to the clips, and each entry to its clip's curves. A curve
    // that finds no target still pushes its binding; leaving it out would shift the later curves
    // onto wrong slots.
    auto& bindings = m_curveBindings.emplace_back();
    for (const auto& curve : clip->curves) {
      CurveBinding b;
      using P = AnimationClip::Property;
      if (curve.target == AnimationClip::Target::Root) {
        b.root = true;
      } else if (curve.target == AnimationClip::Target::Bone) {
        b.slot = boneSlot[static_cast<size_t>(curve.bone)];
      } else if (curve.property == P::Parameter) {
        const int p = m_bound->FindParameter(curve.floatName);
        if (p >= 0 && m_bound->parameters[static_cast<size_t>(p)].type == AnimatorParameterType::Float) {
          m_floats.push_back({nullptr, -1, p, 0, 0, 0, false});
          b.slot = static_cast<int>(m_floats.size()) - 1;
        }
      } else if (Transform* t = ResolvePath(curve.path)) {
        if (curve.property == P::BlendShape) {
          auto* renderer = t->GetGameObject().GetComponent<SkinnedMeshRenderer>();
          const int shape = renderer ? renderer->GetBlendShapeIndex(curve.floatName) : -1;
          if (shape >= 0) {
            m_floats.push_back({renderer, shape, -1, 0, 0, 0, false});
            b.slot = static_cast<int>(m_floats.size()) - 1;
          }
        } else {
          b.slot = slotFor(t, curve.path);
          Slot& s = m_slots[static_cast<size_t>(b.slot)];
          (curve.property == P::Position   ? s.writePosition
           : curve.property == P::Rotation ? s.writeRotation
                                           : s.writeScale) = true;
        }
      }
      bindings.push_back(b);
    }
  }
  // Layers blend into this value, so a shape starts from the weight it has on the renderer.
  for (FloatSlot& f : m_floats) f.value = f.renderer ? f.renderer.Get()->GetBlendShapeWeight(f.shape) : 0.0f;

  // Both weight arrays get room for the widest blend tree, so they fit any state, can be swapped,
  // and never need resizing during evaluation.
  size_t widest = 1;
  for (const auto& layer : m_bound->layers)
    for (const auto& s : layer.states) widest = std::max(widest, s.motion.children.size());
  for (const auto& layer : m_bound->layers) {
    LayerRun& L = m_layers.emplace_back();
    L.weight = layer.weight;
    L.current = {layer.defaultState, 0.0f, 0.0f, false};
    L.weightsA.assign(widest, 0.0f);
    L.weightsB.assign(widest, 0.0f);
    for (const auto& s : layer.states) {
      // Each state owns a stretch of one flat list, as first index and count: states with 2 and 3
      // behaviours get (0, 2) and (2, 3).
      L.behaviourRange.emplace_back(static_cast<int>(L.behaviours.size()), static_cast<int>(s.behaviours.size()));
      for (const auto& make : s.behaviours) L.behaviours.push_back(make());
    }
    L.maskSlots.assign(m_slots.size(), 1);
    L.maskFloats.assign(m_floats.size(), 1);
    // Masks match by slot name: the human bone name, or the curve's path for other objects. An
    // unmasked layer keeps the 1 everywhere, and floats are not masked.
    if (layer.masked)
      for (size_t i = 0; i < m_slots.size(); ++i)
        L.maskSlots[i] = std::find(layer.mask.begin(), layer.mask.end(), slotNames[i]) != layer.mask.end() ? 1 : 0;
  }
  m_pending.assign(m_layers.size(), Pending{});
}

// --- Evaluation --------------------------------------------------------------------------------

float Animator::StateSpeed(const Ctrl::State& s) const {
  const float factor = s.speedParameter >= 0 ? m_params[static_cast<size_t>(s.speedParameter)] : 1.0f;
  return s.speed * factor;
}

// Writes one weight per child and leaves the entries past the child count at 0. w needs at least
// as many entries as there are children, which Bind sees to.
void Animator::MotionWeights(const Ctrl::Motion& m, std::vector<float>& w) const {
  const size_t n = m.children.size();
  std::fill(w.begin(), w.end(), 0.0f);
  if (n == 0) return;
  if (m.kind == Ctrl::MotionKind::Blend1D) {
    const float x = m_params[static_cast<size_t>(m.parameterX)];
    // Values outside the thresholds hold the end child, which relies on children sorted by rising
    // threshold.
    if (x <= m.children.front().threshold) {
      w[0] = 1.0f;
      return;
    }
    if (x >= m.children.back().threshold) {
      w[n - 1] = 1.0f;
      return;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
      const float a = m.children[i].threshold, b = m.children[i + 1].threshold;
      if (x >= a && x < b) {
        // With thresholds 0, 2 and 6, x = 3 lies in the second gap: t is 0.25 and the weights are
        // 0, 0.75 and 0.25.
        const float t = b > a ? (x - a) / (b - a) : 0.0f;
        w[i] = 1.0f - t;
        w[i + 1] = t;
        return;
      }
    }
    return;
  }
  // Freeform cartesian (gradient bands): each child fades out across the band towards every other.
  const glm::vec2 p(m_params[static_cast<size_t>(m.parameterX)], m_params[static_cast<size_t>(m.parameterY)]);
  float sum = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    float weight = 1.0f;
    const glm::vec2 pi = m.children[i].position;
    for (size_t j = 0; j < n && weight > 0.0f; ++j) {
      if (j == i) continue;
      const glm::vec2 band = m.children[j].position - pi;
      // The projection of p on the line from child i to child j is 0 at i and 1 at j, and the
      // smallest remainder over all j counts. With children at (0, 0) and (1, 0) and p at (0.25,
      // 0), the weights are 0.75 and 0.25.
      weight = std::min(weight, std::max(0.0f, 1.0f - glm::dot(p - pi, band) / glm::dot(band, band)));
    }
    w[i] = weight;
    sum += weight;
  }
  if (sum > 0.0f) {
    for (size_t i = 0; i < n; ++i) w[i] /= sum;
  } else {
    // No child has any weight left here; taking the nearest one keeps the state from sampling
    // nothing.
    size_t nearest = 0;
    for (size_t i = 1; i < n; ++i)
      if (glm::length(m.children[i].position - p) < glm::length(m.children[nearest].position - p)) nearest = i;
    w[nearest] = 1.0f;
  }
}

// Refreshes the weights of a blend tree from the current parameters first, so it writes to the
// array it is given; LengthWith measures with whatever weights are already there.
float Animator::MotionLength(const Ctrl::Motion& m, std::vector<float>& weights) const {
  if (m.kind == Ctrl::MotionKind::Blend1D || m.kind == Ctrl::MotionKind::Blend2D) MotionWeights(m, weights);
  return LengthWith(m, weights);
}

float Animator::LengthWith(const Ctrl::Motion& m, const std::vector<float>& weights) const {
  if (m.kind == Ctrl::MotionKind::Clip) return m_bound->clips[static_cast<size_t>(m.clip)]->length;
  if (m.kind == Ctrl::MotionKind::None) return 1.0f;
  // The length of a blend is the weighted mean: 0.25 of a 1 s clip and 0.75 of a 2 s clip make
  // 1.75 s. The fallback to 1 matters because StepLayer divides by the result.
  float length = 0.0f;
  for (size_t i = 0; i < m.children.size(); ++i)
    length += weights[i] * m_bound->clips[static_cast<size_t>(m.children[i].clip)]->length;
  return length > 0.0f ? length : 1.0f;
}

void Animator::CallEnter(int layer, const Playing& p) {
  auto& L = m_layers[static_cast<size_t>(layer)];
  const auto [first, count] = L.behaviourRange[static_cast<size_t>(p.state)];
  if (count == 0) return;
  const AnimatorStateInfo info = Info(layer, p);
  for (int i = first; i < first + count; ++i) L.behaviours[static_cast<size_t>(i)]->OnStateEnter(*this, info, layer);
}

void Animator::CallUpdate(int layer, const Playing& p) {
  auto& L = m_layers[static_cast<size_t>(layer)];
  const auto [first, count] = L.behaviourRange[static_cast<size_t>(p.state)];
  if (count == 0) return;
  const AnimatorStateInfo info = Info(layer, p);
  for (int i = first; i < first + count; ++i) L.behaviours[static_cast<size_t>(i)]->OnStateUpdate(*this, info, layer);
}

void Animator::CallExit(int layer, const Playing& p) {
  // A state that was started and left within one step never had its enter call, so it gets no exit
  // call either.
  if (!p.entered) return;
  auto& L = m_layers[static_cast<size_t>(layer)];
  const auto [first, count] = L.behaviourRange[static_cast<size_t>(p.state)];
  if (count == 0) return;
  const AnimatorStateInfo info = Info(layer, p);
  for (int i = first; i < first + count; ++i) L.behaviours[static_cast<size_t>(i)]->OnStateExit(*this, info, layer);
}

void Animator::BeginFade(int layer, int state, float seconds, float offset) {
  auto& L = m_layers[static_cast<size_t>(layer)];
  // previous equals time in the fresh entry, so the stretch before the offset fires no events and
  // adds no root motion.
  const Playing fresh{state, offset, offset, false};
  // A cut: whatever was playing gets its exit call now, and no next state remains.
  if (seconds <= 0.0f) {
    if (L.next.state >= 0) CallExit(layer, L.next);
    CallExit(layer, L.current);
    L.current = fresh;
    L.next.state = -1;
    return;
  }
  if (L.next.state >= 0) {
    // A fade interrupting a fade: the state faded to so far becomes the one faded from.
    CallExit(layer, L.current);
    L.current = L.next;
    // weightsA belongs to current and weightsB to next, so the arrays have to change places
    // together with the states.
    std::swap(L.weightsA, L.weightsB);
  }
  L.next = fresh;
  L.fadeElapsed = 0.0f;
  L.fadeDuration = seconds;
}

void Animator::ApplyPending(int layer) {
  Pending& request = m_pending[static_cast<size_t>(layer)];
  if (request.kind == Request::None) return;
  // Copied and cleared before any callback runs, so a Play or CrossFade called from OnStateExit is
  // kept for the layer's next step instead of being wiped.
  const Pending r = request;
  request.kind = Request::None;
  auto& L = m_layers[static_cast<size_t>(layer)];
  const auto& states = m_bound->layers[static_cast<size_t>(layer)].states;
  if (r.kind == Request::Play) {
    if (L.next.state >= 0) CallExit(layer, L.next);
    L.next.state = -1;
    // Playing the state that is already current without a start time lets it run on; with a start
    // time it restarts there, with an exit and a new enter call.
    if (r.state == L.current.state && std::isnan(r.time)) return;
    CallExit(layer, L.current);
    const float t = std::isnan(r.time) ? 0.0f : r.time;
    L.current = {r.state, t, t, false};
    return;
  }
  float seconds = r.duration;
  // Fractions become seconds by the current state's length: 0.25 of a 2 s state fades over 0.5 s.
  // The offset goes the other way below: 0.5 s into a 2 s target is 0.25.
  if (!r.fixed) seconds *= MotionLength(states[static_cast<size_t>(L.current.state)].motion, L.weightsA);
  float offset = r.time;
  if (r.fixed) offset /= MotionLength(states[static_cast<size_t>(r.state)].motion, L.weightsB);
  BeginFade(layer, r.state, seconds, offset);
}

bool Animator::ConditionsPass(const Ctrl::Transition& t, const Playing& from, bool anyState) const {
  // Transitions from any state skip the exit time and go by their conditions alone.
  if (t.hasExitTime && !anyState) {
    const float e = t.exitTime;
    if (e < 1.0f && from.time - from.previous < 1.0f) {
      // A looping state passes a fractional exit time once per loop.
      const float k = std::floor(from.time - e);
      if (!(k >= 0.0f && from.previous < e + k)) return false;
    } else if (from.time < e) {
      return false;
    }
  }
  for (const auto& c : t.conditions) {
    const float v = m_params[static_cast<size_t>(c.parameter)];
    bool ok = false;
    switch (c.mode) {
    case Ctrl::ConditionMode::If:
      ok = v != 0.0f;
      break;
    case Ctrl::ConditionMode::IfNot:
      ok = v == 0.0f;
      break;
    case Ctrl::ConditionMode::Greater:
      ok = v > c.threshold;
      break;
    case Ctrl::ConditionMode::Less:
      ok = v < c.threshold;
      break;
    case Ctrl::ConditionMode::Equals:
      ok = v == c.threshold;
      break;
    case Ctrl::ConditionMode::NotEqual:
      ok = v != c.threshold;
      break;
    }
    if (!ok) return false;
  }
  return true;
}

// Takes at most one transition: those from any state come first, then the current state's own,
// each in list order. StepLayer calls it only when no fade is running, so transitions don't
// interrupt each other; queued requests can.
bool Animator::StartTransitions(int layer) {
  auto& L = m_layers[static_cast<size_t>(layer)];
  const auto& layerDef = m_bound->layers[static_cast<size_t>(layer)];
  const Ctrl::Transition* chosen = nullptr;
  // A transition to the state already current is passed over, or a condition that stays true would
  // restart it each step.
  for (const auto& t : layerDef.anyStateTransitions)
    if (t.destination != L.current.state && ConditionsPass(t, L.current, true)) {
      chosen = &t;
      break;
    }
  if (!chosen)
    for (const auto& t : layerDef.states[static_cast<size_t>(L.current.state)].transitions)
      if (ConditionsPass(t, L.current, false)) {
        chosen = &t;
        break;
      }
  if (!chosen) return false;
  // Only the transition taken uses up its triggers; a failed check leaves them set. As the layers
  // share the parameters, a trigger used here is gone for the layers stepped after this one.
  for (const auto& c : chosen->conditions)
    if (m_bound->parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
      m_params[static_cast<size_t>(c.parameter)] = 0.0f;
  float seconds = chosen->duration;
  if (!chosen->fixedDuration)
    seconds *= MotionLength(layerDef.states[static_cast<size_t>(L.current.state)].motion, L.weightsA);
  BeginFade(layer, chosen->destination, seconds, chosen->offset);
  return true;
}

// The order matters: a queued request first, then time, then the end of a fade, then a new
// transition, and only then the enter and update callbacks, so they see the states that will be
// sampled.
void Animator::StepLayer(int layer, float dt) {
  ApplyPending(layer);
  auto& L = m_layers[static_cast<size_t>(layer)];
  const auto& states = m_bound->layers[static_cast<size_t>(layer)].states;
  auto advance = [&](Playing& p, std::vector<float>& weights) {
    const auto& s = states[static_cast<size_t>(p.state)];
    // Time advances by seconds over length: 0.5 s at speed 1 in a 2 s state adds 0.25. It isn't
    // wrapped at 1, because exit times, events and root motion count whole loops from it.
    const float length = MotionLength(s.motion, weights);
    p.previous = p.time;
    p.time += dt * StateSpeed(s) / length;
  };
  advance(L.current, L.weightsA);
  if (L.next.state >= 0) {
    advance(L.next, L.weightsB);
    L.fadeElapsed += dt;
    if (L.fadeElapsed >= L.fadeDuration) {
      CallExit(layer, L.current);
      // The entered flag moves along with the state, so it plays on without a second enter call.
      L.current = L.next;
      std::swap(L.weightsA, L.weightsB);
      L.next.state = -1;
    }
  }
  if (L.next.state < 0) StartTransitions(layer);
  bool currentFresh = false, nextFresh = false;
  if (!L.current.entered) {
    L.current.entered = currentFresh = true;
    CallEnter(layer, L.current);
  }
  if (L.next.state >= 0 && !L.next.entered) {
    L.next.entered = nextFresh = true;
    CallEnter(layer, L.next);
  }
  if (!currentFresh) CallUpdate(layer, L.current);
  if (L.next.state >= 0 && !nextFresh) CallUpdate(layer, L.next);
  // Callbacks may have changed parameters and a transition may have changed the states, so the
  // weights are worked out again for sampling.
  MotionWeights(states[static_cast<size_t>(L.current.state)].motion, L.weightsA);
  if (L.next.state >= 0) MotionWeights(states[static_cast<size_t>(L.next.state)].motion, L.weightsB);
}

// Adds one clip, scaled by weight, to the running sums of the slots it drives. SampleLayers clears
// the sums for each layer and afterwards turns them into a pose with the help of the summed
// weights.
void Animator::SampleClip(int layer, int clipIndex, float time, float weight) {
  const AnimationClip& clip = *m_bound->clips[static_cast<size_t>(clipIndex)];
  const auto& bindings = m_curveBindings[static_cast<size_t>(clipIndex)];
  const bool additive = m_bound->layers[static_cast<size_t>(layer)].blending == Ctrl::Blending::Additive;
  using P = AnimationClip::Property;
  for (size_t k = 0; k < clip.curves.size(); ++k) {
    const CurveBinding& b = bindings[k];
    if (b.root || b.slot < 0) continue;
    const auto& curve = clip.curves[k];
    if (curve.property == P::BlendShape || curve.property == P::Parameter) {
      FloatSlot& f = m_floats[static_cast<size_t>(b.slot)];
      float v = curve.SampleFloat(time);
      // An additive layer takes the change since the clip's start: a shape at 30 that began at 20
      // adds 10.
      if (additive) v -= curve.SampleFloat(0.0f);
      f.layerValue += v * weight;
      f.weight += weight;
      continue;
    }
    Slot& s = m_slots[static_cast<size_t>(b.slot)];
    const bool bone = curve.target == AnimationClip::Target::Bone;
    if (curve.property == P::Rotation) {
      glm::quat q = curve.SampleRotation(time);
      if (additive)
        q = glm::inverse(curve.SampleRotation(0.0f)) * q;
      else if (bone)
        q = s.rest.rotation * q;
      // The sum is normalized only once all clips are in. Signs follow the identity for additive
      // changes, else the pose of the layers below.
      s.layerRotation += Aligned(q, additive ? kIdentity : s.rotation) * weight;
      s.weightRotation += weight;
    } else {
      glm::vec3 v = curve.SampleVector(time);
      if (additive)
        v -= curve.SampleVector(0.0f);
      else if (bone)
        v += s.rest.position;
      if (curve.property == P::Position) {
        s.layerPosition += v * weight;
        s.weightPosition += weight;
      } else {
        s.layerScale += v * weight;
        s.weightScale += weight;
      }
    }
  }
}

void Animator::AddRootMotion(int clipIndex, const Playing& p, float weight) {
  const AnimationClip& clip = *m_bound->clips[static_cast<size_t>(clipIndex)];
  const auto& bindings = m_curveBindings[static_cast<size_t>(clipIndex)];
  const float len = clip.length;
  for (size_t k = 0; k < clip.curves.size(); ++k) {
    if (!bindings[k].root) continue;
    const auto& curve = clip.curves[k];
    int loops = 0;
    float ta, tb;
    if (clip.loop) {
      // Whole laps passed in this step. For a looping 1 s clip that moves 1.4 evenly, going from
      // 0.9 to 1.1 samples 0.14 - 1.26 = -1.12, and one lap of 1.4 corrects it to 0.28.
      loops = static_cast<int>(std::floor(p.time) - std::floor(p.previous));
      ta = Fraction(p.previous) * len;
      tb = Fraction(p.time) * len;
    } else {
      ta = std::clamp(p.previous, 0.0f, 1.0f) * len;
      tb = std::clamp(p.time, 0.0f, 1.0f) * len;
    }
    if (curve.property == AnimationClip::Property::Position) {
      glm::vec3 delta = curve.SampleVector(tb) - curve.SampleVector(ta);
      delta += static_cast<float>(loops) * (curve.SampleVector(len) - curve.SampleVector(0.0f));
      m_rootDelta += delta * weight;
    } else {
      glm::quat turn = glm::inverse(curve.SampleRotation(ta)) * curve.SampleRotation(tb);
      if (loops != 0) {
        const glm::quat lap = glm::inverse(curve.SampleRotation(0.0f)) * curve.SampleRotation(len);
        // Rotations are chained in order instead: the rest of the first lap, the whole laps
        // between, then the start of the last one. From 0.9 to 2.1 loops is 2, so one whole lap
        // goes in between.
        turn = glm::inverse(curve.SampleRotation(ta)) * curve.SampleRotation(len);
        for (int i = 1; i < loops; ++i) turn = turn * lap;
        turn = turn * glm::inverse(curve.SampleRotation(0.0f)) * curve.SampleRotation(tb);
      }
      m_rootTurn = glm::normalize(glm::slerp(kIdentity, turn, weight) * m_rootTurn);
    }
  }
}

void Animator::FireEvents(const Playing& p, const std::vector<float>& weights, int layer) {
  const auto& state = m_bound->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(p.state)];
  int clipIndex = state.motion.clip;
  if (state.motion.kind == Ctrl::MotionKind::Blend1D || state.motion.kind == Ctrl::MotionKind::Blend2D) {
    // In a blend tree only the child with the largest weight fires, so blended clips with matching
    // events don't each send them.
    size_t best = 0;
    for (size_t i = 1; i < state.motion.children.size(); ++i)
      if (weights[i] > weights[best]) best = i;
    clipIndex = state.motion.children[best].clip;
  }
  if (clipIndex < 0) return;
  const AnimationClip& clip = *m_bound->clips[static_cast<size_t>(clipIndex)];
  if (clip.events.empty() || p.time == p.previous) return;
  const float a = clip.loop ? Fraction(p.previous) * clip.length : std::clamp(p.previous, 0.0f, 1.0f) * clip.length;
  const float b = clip.loop ? Fraction(p.time) * clip.length : std::clamp(p.time, 0.0f, 1.0f) * clip.length;
  const bool wrapped = clip.loop && std::floor(p.time) > std::floor(p.previous);
  const auto& components = GetGameObject().Components();
  for (const auto& e : clip.events) {
    // The stretch is open at a and closed at b, so an event that falls exactly on a frame's time
    // fires once. After a wrap, from 0.9 to 0.1 say, it covers the end of the clip after a and the
    // start up to b.
    const bool due = wrapped ? (e.time > a || e.time <= b) : (e.time > a && e.time <= b);
    if (!due) continue;
    for (size_t i = 0; i < components.size(); ++i) {
      auto* target = dynamic_cast<Behaviour*>(components[i].get());
      if (!target || !target->IsActiveAndEnabled()) continue;
      const TypeInfo* type = TypeRegistry::Get().TypeOf(*target);
      if (!type) continue;
      // The version taking a string is preferred when the event has an argument; otherwise the one
      // without arguments is called, and a behaviour with neither is passed over.
      if (const Operation* op = type->FindOperation(e.function, ArgKind::String); op && !e.argument.empty())
        op->invoke(*target, Arg{e.argument});
      else if (type->FindOperation(e.function, ArgKind::None))
        TypeRegistry::Get().InvokeByName(*target, e.function);
    }
  }
}

void Animator::SampleMotion(int layer, const Playing& p, const std::vector<float>& weights, float weight) {
  if (weight <= 0.0f || p.state < 0) return;
  const auto& m = m_bound->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(p.state)].motion;
  auto one = [&](int clip, float w) {
    if (w <= 0.0f) return;
    SampleClip(layer, clip, ClipTime(*m_bound->clips[static_cast<size_t>(clip)], p.time), weight * w);
    // Root motion comes from the base layer only; root curves on upper layers have no effect.
    if (layer == 0) AddRootMotion(clip, p, weight * w);
  };
  if (m.kind == Ctrl::MotionKind::Clip)
    one(m.clip, 1.0f);
  else
    for (size_t i = 0; i < m.children.size(); ++i) one(m.children[i].clip, weights[i]);
  // During a fade only a state with more than half the weight fires events, so source and target
  // never both do in one step.
  if (weight > 0.5f) FireEvents(p, weights, layer);
}

// Starts each transform from its rest pose and lets every layer blend over the result of those
// below. The pose stays in the slots until WritePose, so the transforms are not touched here.
void Animator::SampleLayers() {
  for (Slot& s : m_slots) {
    s.position = s.rest.position;
    s.rotation = s.rest.rotation;
    s.scale = s.rest.scale;
  }
  for (FloatSlot& f : m_floats) f.written = false;
  for (size_t l = 0; l < m_layers.size(); ++l) {
    LayerRun& L = m_layers[l];
    // The base layer runs at full weight whatever its setting. An upper layer at 0 is skipped
    // whole, so its events don't fire either, though StepLayer has moved its time on.
    const float layerWeight = l == 0 ? 1.0f : L.weight;
    if (layerWeight <= 0.0f) continue;
    for (Slot& s : m_slots) {
      s.layerPosition = glm::vec3(0.0f);
      // All zeros rather than the identity, because this is a sum to add to.
      s.layerRotation = glm::quat(0, 0, 0, 0);
      s.layerScale = glm::vec3(0.0f);
      s.weightPosition = s.weightRotation = s.weightScale = 0.0f;
    }
    for (FloatSlot& f : m_floats) f.layerValue = f.weight = 0.0f;
    const float fade = L.next.state >= 0 ? std::clamp(L.fadeElapsed / L.fadeDuration, 0.0f, 1.0f) : 0.0f;
    SampleMotion(static_cast<int>(l), L.current, L.weightsA, 1.0f - fade);
    SampleMotion(static_cast<int>(l), L.next, L.weightsB, fade);
    const bool additive = m_bound->layers[l].blending == Ctrl::Blending::Additive;
    for (size_t i = 0; i < m_slots.size(); ++i) {
      if (!L.maskSlots[i]) continue;
      Slot& s = m_slots[i];
      // Where the clips cover only part of the weight, the pose below fills the rest. With 2 below
      // and a clip value of 6 at weight 0.25, the pose is 1.5 + 2 * 0.75 = 3, and a layer weight
      // of 0.5 makes it 2.5.
      if (s.weightPosition > 0.0f) {
        if (additive)
          s.position += s.layerPosition * layerWeight;
        else
          s.position =
              glm::mix(s.position, s.layerPosition + s.position * std::max(0.0f, 1.0f - s.weightPosition), layerWeight);
      }
      if (s.weightScale > 0.0f) {
        if (additive)
          s.scale += s.layerScale * layerWeight;
        else
          s.scale = glm::mix(s.scale, s.layerScale + s.scale * std::max(0.0f, 1.0f - s.weightScale), layerWeight);
      }
      if (s.weightRotation > 0.0f) {
        if (additive) {
          // Missing weight is filled with no rotation, and the layer weight then scales the
          // change.
          const glm::quat delta = glm::normalize(s.layerRotation + kIdentity * std::max(0.0f, 1.0f - s.weightRotation));
          s.rotation = glm::normalize(s.rotation * glm::slerp(kIdentity, delta, layerWeight));
        } else {
          const glm::quat pose = glm::normalize(s.layerRotation + s.rotation * std::max(0.0f, 1.0f - s.weightRotation));
          s.rotation = glm::normalize(glm::slerp(s.rotation, pose, layerWeight));
        }
      }
    }
    for (size_t i = 0; i < m_floats.size(); ++i) {
      FloatSlot& f = m_floats[i];
      if (!L.maskFloats[i] || f.weight <= 0.0f) continue;
      if (additive)
        f.value += f.layerValue * layerWeight;
      else
        f.value = glm::mix(f.value, f.layerValue + f.value * std::max(0.0f, 1.0f - f.weight), layerWeight);
      // WritePose passes over floats that no layer touched, so values set by other code stay.
      f.written = true;
    }
  }
}

void Animator::WritePose() {
  for (const Slot& s : m_slots) {
    Transform* t = s.transform.Get();
    if (!t) continue;
    if (s.writePosition) t->SetLocalPosition(s.position);
    if (s.writeRotation) t->SetLocalRotation(s.rotation);
    if (s.writeScale) t->SetLocalScale(s.scale);
  }
  // Parameters driven by curves change here, after all layers have stepped, so transitions see
  // them at the next Evaluate.
  for (const FloatSlot& f : m_floats) {
    if (!f.written) continue;
    if (SkinnedMeshRenderer* renderer = f.renderer.Get())
      renderer->SetBlendShapeWeight(f.shape, f.value);
    else if (f.parameter >= 0)
      m_params[static_cast<size_t>(f.parameter)] = f.value;
  }
}

void Animator::HandOverRootMotion() {
  Transform& t = GetTransform();
  const glm::quat r = t.Rotation();
  // The sampled travel is in the object's own space; scale and rotation take it to world space.
  // The turn becomes r * turn * inverse(r), so that putting it in front of r gives r * turn, the
  // local turn.
  m_deltaPosition = r * (m_rootDelta * t.LossyScale());
  m_deltaRotation = glm::normalize(r * m_rootTurn * glm::inverse(r));
  bool handled = false;
  const auto& components = GetGameObject().Components();
  for (size_t i = 0; i < components.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(components[i].get());
    // RunAnimatorMove stands before the ||, so each active behaviour is called even after another
    // has handled the motion.
    if (b && b != this && b->IsActiveAndEnabled()) handled = b->RunAnimatorMove() || handled;
  }
  if (handled || !applyRootMotion) return;
  t.SetPositionAndRotation(t.Position() + m_deltaPosition, glm::normalize(m_deltaRotation * r));
}

void Animator::Evaluate(float deltaTime) {
  EnsureBound();
  // m_evaluating stops a state callback that calls Evaluate from stepping the layers inside their
  // own step.
  if (!m_bound || m_evaluating || m_timelineControl) return;
  m_evaluating = true;
  m_rootDelta = glm::vec3(0.0f);
  m_rootTurn = kIdentity;
  for (size_t l = 0; l < m_layers.size(); ++l) StepLayer(static_cast<int>(l), deltaTime * speed);
  SampleLayers();
  WritePose();
  m_evaluating = false;
  HandOverRootMotion();
}

// Timeline control ------------------------------------------------------------------------------

namespace {

// Root travel of a curve from `a` to `b` seconds, counting whole laps of a looping clip.
glm::vec3 TravelBetween(const AnimationClip& clip, const AnimationClip::Curve& curve, float a, float b) {
  const float len = clip.length;
  // Unrolls the position over laps: with an even 1.4 per 1 s lap, 2.5 s is 0.7 + 2 * 1.4 = 3.5, so
  // the travel from 0.5 s is 2.8.
  auto at = [&](float t) {
    if (!clip.loop || len <= 0.0f) return curve.SampleVector(std::clamp(t, 0.0f, len));
    const float laps = std::floor(t / len);
    return curve.SampleVector(t - laps * len) + laps * (curve.SampleVector(len) - curve.SampleVector(0.0f));
  };
  return at(b) - at(a);
}

glm::quat TurnBetween(const AnimationClip& clip, const AnimationClip::Curve& curve, float a, float b) {
  const float len = clip.length;
  if (!clip.loop || len <= 0.0f)
    return glm::inverse(curve.SampleRotation(std::clamp(a, 0.0f, len))) *
           curve.SampleRotation(std::clamp(b, 0.0f, len));
  const float lapA = std::floor(a / len), lapB = std::floor(b / len);
  const float ta = a - lapA * len, tb = b - lapB * len;
  if (lapA == lapB) return glm::inverse(curve.SampleRotation(ta)) * curve.SampleRotation(tb);
  // From 0.5 s to 2.5 s of a 1 s clip the turn is the second half of a lap, one whole lap and a
  // first half, multiplied in that order.
  const glm::quat lap = glm::inverse(curve.SampleRotation(0.0f)) * curve.SampleRotation(len);
  glm::quat turn = glm::inverse(curve.SampleRotation(ta)) * curve.SampleRotation(len);
  for (float l = lapA + 1; l < lapB; ++l) turn = turn * lap;
  return glm::normalize(turn * glm::inverse(curve.SampleRotation(0.0f)) * curve.SampleRotation(tb));
}

} // namespace

// Looks in the controller's clips, then in those loaded earlier, and loads by name last. Failed
// names are remembered, so a timeline asking each frame doesn't repeat the load. The result stays
// owned by the controller or m_timelineClips.
const AnimationClip* Animator::TimelineClip(const std::string& name) const {
  if (controller)
    for (const auto& clip : controller.Get()->clips)
      if (clip && clip->name == name) return clip.get();
  for (const auto& clip : m_timelineClips)
    if (clip->name == name) return clip.get();
  if (std::find(m_missingClips.begin(), m_missingClips.end(), name) != m_missingClips.end()) return nullptr;
  auto loaded = Resources::Load<AnimationClip>(name);
  if (!loaded) {
    m_missingClips.push_back(name);
    return nullptr;
  }
  m_timelineClips.push_back(std::move(loaded));
  return m_timelineClips.back().get();
}

// Evaluate returns early while this is set, so the layers keep their states and times until
// control ends.
void Animator::BeginTimelineControl() { m_timelineControl = true; }

void Animator::EndTimelineControl() { m_timelineControl = false; }

float Animator::ClipLength(const std::string& clip) const {
  const AnimationClip* c = TimelineClip(clip);
  return c ? c->length : 0.0f;
}

// Poses from one clip without the state machine. It blends from what the transforms hold now, so
// repeated calls with a weight under 1 move closer to the clip each time, and with several clips
// the order of calls counts.
void Animator::SampleClip(const std::string& clipName, float clipTime, float weight) {
  EnsureBound();
  const AnimationClip* clip = TimelineClip(clipName);
  if (!clip) return;
  weight = std::clamp(weight, 0.0f, 1.0f);
  const float len = clip->length;
  const float t =
      clip->loop && len > 0.0f ? clipTime - std::floor(clipTime / len) * len : std::clamp(clipTime, 0.0f, len);
  // The clip's pose over the bind pose; bones it leaves alone go back to rest, so no pose of
  // the state machine lingers. The weight blends the current pose toward it once.
  std::array<Rest, kHumanBoneCount> pose{};
  for (size_t b = 0; b < m_bones.size(); ++b)
    if (Transform* bone = m_bones[b].Get()) pose[b] = RestOf(*bone);
  using P = AnimationClip::Property;
  for (const auto& curve : clip->curves) {
    if (curve.target == AnimationClip::Target::Root) continue;
    if (curve.property == P::BlendShape || curve.property == P::Parameter) continue;
    if (curve.target == AnimationClip::Target::Bone) {
      const auto b = static_cast<size_t>(curve.bone);
      if (!m_bones[b]) continue;
      const Rest rest = RestOf(*m_bones[b].Get());
      if (curve.property == P::Rotation) pose[b].rotation = rest.rotation * curve.SampleRotation(t);
      if (curve.property == P::Position) pose[b].position = rest.position + curve.SampleVector(t);
      continue;
    }
    // Path curves blend their transform right here. Bones collect in pose until all curves are
    // read, so a bone with a rotation and a position curve gets both in the one blend below.
    Transform* target = ResolvePath(curve.path);
    if (!target) continue;
    if (curve.property == P::Rotation)
      target->SetLocalRotation(glm::normalize(glm::slerp(target->LocalRotation(), curve.SampleRotation(t), weight)));
    else if (curve.property == P::Position)
      target->SetLocalPosition(glm::mix(target->LocalPosition(), curve.SampleVector(t), weight));
    else
      target->SetLocalScale(glm::mix(target->LocalScale(), curve.SampleVector(t), weight));
  }
  for (size_t b = 0; b < m_bones.size(); ++b) {
    Transform* bone = m_bones[b].Get();
    if (!bone) continue;
    bone->SetLocalPosition(glm::mix(bone->LocalPosition(), pose[b].position, weight));
    bone->SetLocalRotation(
        glm::normalize(glm::slerp(bone->LocalRotation(), Aligned(pose[b].rotation, bone->LocalRotation()), weight)));
  }
}

TimelineAnimationTarget::Motion Animator::RootMotion(const std::string& clipName, float fromTime, float toTime) const {
  // The travel stays in the clip's own space, without the object's scale or rotation. The range
  // may span several loops, and an unknown clip gives the default Motion.
  Motion motion;
  const AnimationClip* clip = TimelineClip(clipName);
  if (!clip) return motion;
  for (const auto& curve : clip->curves) {
    if (curve.target != AnimationClip::Target::Root) continue;
    if (curve.property == AnimationClip::Property::Position)
      motion.position += TravelBetween(*clip, curve, fromTime, toTime);
    else if (curve.property == AnimationClip::Property::Rotation)
      motion.rotation = glm::normalize(motion.rotation * TurnBetween(*clip, curve, fromTime, toTime));
  }
  return motion;
}

void Animator::OnEnable() {
  // Being in the system's list is what gets Evaluate called each frame; a world without the system
  // leaves the controller unregistered.
  if (AnimationSystem* system = AnimationSystem::Of(*this)) system->Add(*this);
}

void Animator::OnDisable() {
  if (AnimationSystem* system = AnimationSystem::Of(*this)) system->Remove(*this);
}

void Animator::Reflect(TypeRegistry& registry) {
  registry.Register<Animator, Behaviour>("Animator")
      .Field("controller", &Animator::controller)
      .Field("avatar", &Animator::avatar)
      .Field("applyRootMotion", &Animator::applyRootMotion)
      .Field("speed", &Animator::speed)
      .OpFn("Play", ArgKind::String, [](Animator& a, const Arg& arg) { a.Play(std::get<std::string>(arg)); })
      .OpFn("SetTrigger", ArgKind::String,
            [](Animator& a, const Arg& arg) { a.SetTrigger(std::get<std::string>(arg)); })
      .OpFn("ResetTrigger", ArgKind::String,
            [](Animator& a, const Arg& arg) { a.ResetTrigger(std::get<std::string>(arg)); })
      .Op("Rebind", &Animator::Rebind);
}

} // namespace tq
