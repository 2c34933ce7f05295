/*
 * Moves one channel of a target (position, rotation, scale, alpha or color) between two values
 * over time. Prepare fixes the two end values once; after that each change of time goes through
 * SetElapsed, which turns elapsed seconds into eased progress, then into a value, and applies only
 * the difference from the value applied before. The playback calls just set direction, delay and
 * the playing flag or jump in time, while Advance, called by the tween system, does the moving and
 * fires the end events.
 */
#include "engine/tween/Tween.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <limits>

namespace tq {
namespace {

glm::vec4 ToVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }
glm::quat Euler(const glm::vec4& degrees) { return glm::quat(glm::radians(glm::vec3(degrees))); }

} // namespace

void Tween::OnEnable() {
  if (TweenSystem* system = TweenSystem::Of(*this)) system->Register(*this);
}

// Leaving the system only halts the stepping: elapsed time, direction and the playing flag stay,
// so a tween enabled again goes on from there.
void Tween::OnDisable() {
  if (TweenSystem* system = TweenSystem::Of(*this)) system->Unregister(*this);
}

void Tween::Start() {
  // A tween that an earlier call has already prepared is left alone, even if it has since been
  // paused.
  if (AutoPlay && !m_playing && !m_prepared) Restart();
}

float Tween::TotalTime() const {
  const float duration = std::max(Duration, 0.0f);
  // Any negative count is endless, and 0 counts as one run.
  return Loops < 0 ? std::numeric_limits<float>::infinity() : duration * static_cast<float>(std::max(Loops, 1));
}

// Progress 0..1 of the value at `elapsed` seconds, loops and yoyo included, eased.
float Tween::Progress(float elapsed) const {
  if (!(Duration > 0.0f)) return elapsed > 0.0f ? 1.0f : 0.0f;
  const float total = TotalTime();
  elapsed = std::clamp(elapsed, 0.0f, total);
  float loop = std::floor(elapsed / Duration);
  float local = elapsed - loop * Duration;
  // With Duration 2 and 3 loops, 6 seconds would floor to loop 3 at local time 0, the start of a
  // run that does not exist; this makes it loop 2 at local time 2.
  if (elapsed >= total && std::isfinite(total)) { // the very end belongs to the last loop
    loop = static_cast<float>(std::max(Loops, 1) - 1);
    local = Duration;
  }
  float t = local / Duration;
  // Odd loops run back: with Duration 2, 2.5 seconds is loop 1 at 0.5, so t goes from 0.25 to
  // 0.75.
  if (LoopType == TweenLoopType::Yoyo && static_cast<long long>(loop) % 2 == 1) t = 1.0f - t;
  return Easing::Evaluate(EaseType, t);
}

// Progress is not clamped here, because Back and Elastic go past 0 or 1 and the value must follow
// them beyond its ends.
glm::vec4 Tween::ValueAt(float progress) const { return m_from + (m_to - m_from) * progress; }

glm::vec4 Tween::ChannelValue() const {
  const GameObject& target = Target ? *Target : GetGameObject();
  const Transform& t = target.GetTransform();
  switch (Type) {
  case TweenType::Move:
    return glm::vec4(t.LocalPosition(), 0.0f);
  case TweenType::Rotate:
    return glm::vec4(t.LocalEulerAngles(), 0.0f);
  case TweenType::Scale:
    return glm::vec4(t.LocalScale(), 0.0f);
  case TweenType::Fade:
    // A CanvasGroup wins over a Graphic here and in ApplyValue; the two must agree, or the
    // starting alpha would be read from one component and the changes written to the other.
    if (const auto* group = target.GetComponent<CanvasGroup>()) return {group->alpha, 0, 0, 0};
    if (const auto* graphic = target.GetComponent<Graphic>()) return {graphic->color.a, 0, 0, 0};
    return {};
  case TweenType::Color:
    if (const auto* graphic = target.GetComponent<Graphic>()) return ToVec4(graphic->color);
    return {};
  }
  return {};
}

// Adds what this tween's value moved since it last applied, so other tweens' changes stay.
void Tween::ApplyValue(const glm::vec4& value) {
  GameObject& target = Target ? *Target : GetGameObject();
  Transform& t = target.GetTransform();
  const glm::vec4 delta = value - m_applied;
  switch (Type) {
  case TweenType::Move:
    t.SetLocalPosition(t.LocalPosition() + glm::vec3(delta));
    break;
  case TweenType::Scale:
    t.SetLocalScale(t.LocalScale() + glm::vec3(delta));
    break;
  case TweenType::Rotate:
    // Euler angles do not add up, so the turn applied last is undone and the new one put in its
    // place, leaving any rotation that was there before it.
    t.SetLocalRotation(glm::normalize(t.LocalRotation() * glm::inverse(Euler(m_applied)) * Euler(value)));
    break;
  case TweenType::Fade:
    if (auto* group = target.GetComponent<CanvasGroup>())
      group->alpha = std::clamp(group->alpha + delta.x, 0.0f, 1.0f);
    else if (auto* graphic = target.GetComponent<Graphic>())
      graphic->color.a += delta.x;
    break;
  case TweenType::Color:
    if (auto* graphic = target.GetComponent<Graphic>()) {
      graphic->color.r += delta.x;
      graphic->color.g += delta.y;
      graphic->color.b += delta.z;
      graphic->color.a += delta.w;
    }
    break;
  }
  m_applied = value;
}

// Runs once per tween, on the first call that needs the values. Later restarts therefore travel
// between the same two ends instead of starting from wherever the object has got to, and changes
// to From, To or Relative after that have no effect.
void Tween::Prepare() {
  if (m_prepared) return;
  m_prepared = true;
  const GameObject& target = Target ? *Target : GetGameObject();
  // This only warns; the tween still runs its time and fires its events, but has nothing to
  // change.
  if ((Type == TweenType::Fade || Type == TweenType::Color) && !target.GetComponent<Graphic>() &&
      !(Type == TweenType::Fade && target.GetComponent<CanvasGroup>()))
    Log::Warning("Tween on '{}': '{}' has no graphic to {}", GetGameObject().Name(), target.Name(),
                 Type == TweenType::Fade ? "fade" : "tint");
  glm::vec4 from{0.0f};
  glm::vec4 to{0.0f};
  switch (Type) {
  case TweenType::Fade:
    from = {FromAlpha, 0, 0, 0};
    to = {ToAlpha, 0, 0, 0};
    break;
  case TweenType::Color:
    from = ToVec4(FromColor);
    to = ToVec4(ToColor);
    break;
  default:
    from = glm::vec4(From, 0.0f);
    to = glm::vec4(To, 0.0f);
    break;
  }
  if (Relative) {
    // Offsets from where the object is; the object's own value is the base, so this tween's
    // contribution starts at 0.
    m_from = UseFrom ? from : glm::vec4(0.0f);
    m_to = to;
    m_applied = glm::vec4(0.0f);
  } else {
    // The object's current value counts as already applied, so the first step moves it from
    // there to the start value (a no-op unless UseFrom).
    const glm::vec4 current = ChannelValue();
    m_from = UseFrom ? from : current;
    m_to = to;
    m_applied = current;
  }
}

// Every jump and step comes through here. Prepare has to come first, as both the value and the
// difference to apply depend on what it stores.
void Tween::SetElapsed(float elapsed) {
  Prepare();
  m_elapsed = std::clamp(elapsed, 0.0f, TotalTime());
  ApplyValue(ValueAt(Progress(m_elapsed)));
}

void Tween::Restart() {
  Prepare();
  m_direction = 1;
  m_delayLeft = std::max(Delay, 0.0f);
  // The start value shows at once, before the delay has run out.
  SetElapsed(0.0f);
  m_playing = true;
}

void Tween::PlayForward() {
  Prepare();
  m_direction = 1;
  m_delayLeft = 0.0f;
  m_playing = true;
}

void Tween::PlayBackwards() {
  Prepare();
  m_direction = -1;
  m_delayLeft = 0.0f;
  m_playing = true;
}

void Tween::Toggle() {
  // The flag starts false, so the first call restarts; it is kept apart from the direction, which
  // starts out forwards.
  m_toggledForward = !m_toggledForward;
  if (m_toggledForward)
    Restart();
  else
    PlayBackwards();
}

// Unlike PlayForward and PlayBackwards, this keeps the remaining delay, so a tween paused while
// waiting waits out the rest.
void Tween::Play() {
  Prepare();
  m_playing = true;
}

void Tween::Pause() { m_playing = false; }

void Tween::Rewind() {
  SetElapsed(0.0f);
  m_playing = false;
}

void Tween::Complete() {
  const float total = TotalTime();
  if (std::isfinite(total))
    SetElapsed(total);
  else if (Duration > 0.0f)
    SetElapsed((std::floor(m_elapsed / Duration) + 1.0f) * Duration);
  m_playing = false;
  OnComplete.Invoke();
}

void Tween::Advance(float deltaTime) {
  if (!m_playing || !(deltaTime > 0.0f)) return;
  if (m_delayLeft > 0.0f) {
    // The part of a step left after the delay still moves the tween: with 0.1 left and a step of
    // 0.25, it advances by 0.15.
    const float used = std::min(m_delayLeft, deltaTime);
    m_delayLeft -= used;
    deltaTime -= used;
    if (deltaTime <= 0.0f) return;
  }
  const float total = TotalTime();
  SetElapsed(m_elapsed + deltaTime * static_cast<float>(m_direction));
  if (m_direction > 0 && m_elapsed >= total) {
    // Cleared before the event, so that a handler calling Restart leaves the tween playing.
    m_playing = false;
    OnComplete.Invoke();
  } else if (m_direction < 0 && m_elapsed <= 0.0f) {
    m_playing = false;
    OnRewind.Invoke();
  }
}

} // namespace tq
