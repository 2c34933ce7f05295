#pragma once
// A configured tween: moves, turns or scales `Target` (this object when none), or fades or
// tints the Graphic on it, over `Duration` seconds with an `Ease`.
//
// Values: from `From` (when `UseFrom`) or from where the object is when the tween first plays,
// to `To`. With `Relative` both are offsets from where the object is. Move is the local
// position, Rotate the local Euler angles in degrees, Scale the local scale; Fade uses
// `FromAlpha`/`ToAlpha`, Color `FromColor`/`ToColor`.
// Loops: `Loops` runs (-1 = for ever), each one restarting or, with Yoyo, going back.
//
// Restart() plays forwards from the beginning (after `Delay`); PlayBackwards() plays backwards
// from wherever the tween is. Reaching the end forwards fires `OnComplete`, reaching the
// beginning backwards fires `OnRewind`.
//
// A tween changes its channel by how much its own value moved this frame instead of writing
// the value outright, so several tweens on one object (a move and a turn, or two moves) add up
// instead of overwriting each other, and nothing else that moves the object is undone.
// Tweens advance in the frame's animation phase through the TweenSystem, in game time.

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/reflect/EventList.h"
#include "engine/tween/Easing.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace tq {

enum class TweenType { Move, Rotate, Scale, Fade, Color };
enum class TweenLoopType { Restart, Yoyo };

class Tween final : public Behaviour {
public:
  TweenType Type = TweenType::Move;
  Ref<GameObject> Target; ///< what moves; this object when none
  bool UseFrom = false;   ///< start at From instead of where the object is
  bool Relative = false;  ///< From and To are offsets from where the object is
  glm::vec3 From{0.0f};   ///< Move, Rotate (degrees), Scale
  glm::vec3 To{0.0f};
  float FromAlpha = 0.0f; ///< Fade
  float ToAlpha = 1.0f;
  Color FromColor = Color::White(); ///< Color
  Color ToColor = Color::White();
  float Duration = 1.0f; ///< seconds per loop
  float Delay = 0.0f;    ///< seconds before a restart begins to move
  Ease EaseType = Ease::OutQuad;
  int Loops = 1; ///< runs; -1 = endless
  TweenLoopType LoopType = TweenLoopType::Restart;
  bool AutoPlay = true; ///< Restart at the first start
  EventList OnComplete; ///< reached the end playing forwards
  EventList OnRewind;   ///< reached the beginning playing backwards

  /// Plays forwards from the beginning, after `Delay`.
  void Restart();
  /// Plays forwards from where the tween is.
  void PlayForward();
  /// Plays backwards from where the tween is.
  void PlayBackwards();
  /// Forwards from the beginning on the first call and after playing backwards, otherwise
  /// backwards from where it is: a two-way button (open, close, open...).
  void Toggle();
  /// Goes on in the current direction.
  void Play();
  /// Stops where it is.
  void Pause();
  /// Jumps to the beginning and stops (no event).
  void Rewind();
  /// Jumps to the end and stops, firing OnComplete (endless tweens: to the end of this loop).
  void Complete();

  bool IsPlaying() const { return m_playing; }
  bool IsBackwards() const { return m_direction < 0; }
  /// Seconds into the tween (delay excluded), 0..Duration x Loops.
  float Elapsed() const { return m_elapsed; }

  /// Advances by `deltaTime` game seconds. The tween system calls it.
  void Advance(float deltaTime);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

private:
  float TotalTime() const;
  float Progress(float elapsed) const;
  glm::vec4 ValueAt(float progress) const;
  glm::vec4 ChannelValue() const;
  void ApplyValue(const glm::vec4& value);
  void Prepare();
  void SetElapsed(float elapsed);

  bool m_prepared = false;
  glm::vec4 m_from{0.0f};
  glm::vec4 m_to{0.0f};
  glm::vec4 m_applied{0.0f}; // the value this tween last contributed
  float m_elapsed = 0.0f;
  float m_delayLeft = 0.0f;
  int m_direction = 1;
  bool m_playing = false;
  bool m_toggledForward = false;
};

} // namespace tq
