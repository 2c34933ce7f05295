#pragma once
// Plays a timeline asset on the scene: Play() starts it from its beginning, the frame advances
// it in game time (in the animation phase, through the TimelineSystem), and every frame the
// tracks set their objects for the current time. Signals fire as playback passes their time,
// in time order (ties: track order, then listed order); jumping with SetTime fires none of the
// skipped ones. Setting the time near the end plays the rest out: the last frame is evaluated
// at exactly the duration, as after a full run.
//
// At the end `OnFinished` fires; with the None wrap mode the player then stops (`OnStopped`),
// with Hold it keeps showing the last frame until stopped. Stop() also fires `OnStopped`.
//
// Tracks drive the object named by their path from a root of this player's scene (inactive
// objects included), unless `Bindings` or SetBinding names another one for the track.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/reflect/AssetRef.h"
#include "engine/reflect/EventList.h"
#include "engine/timeline/TimelineAsset.h"
#include "engine/timeline/TimelineBinding.h"

#include <memory>
#include <string>
#include <vector>

namespace tq {

enum class TimelineWrapMode { None, Hold };

class TimelineAnimationTarget;

class TimelinePlayer final : public Behaviour {
public:
  AssetRef<TimelineAsset> Asset; ///< the timeline Play() plays
  bool PlayOnAwake = false;      ///< Play() at the first start
  TimelineWrapMode WrapMode = TimelineWrapMode::None;
  std::vector<TimelineBinding> Bindings; ///< per-track objects instead of the tracks' paths
  EventList OnFinished;                  ///< the time reached the end
  EventList OnStopped;                   ///< playback stopped (Stop, or the end with None)

  /// Plays `Asset` from its start.
  void Play();
  /// Replaces the asset and plays it from its start.
  void Play(std::shared_ptr<TimelineAsset> asset);
  /// Stops advancing; the time stays.
  void Pause();
  /// Goes on advancing from the current time.
  void Resume();
  /// Stops playback (the objects stay as they are) and rewinds the time to 0.
  void Stop();
  /// Sets the current time (seconds, clamped to 0..duration) and shows it; no signals fire.
  void SetTime(float seconds);
  /// Sets every track's object for the current time, without advancing.
  void Evaluate();
  /// Drives `track` with `object` from now on (nullptr: back to the track's own path).
  void SetBinding(const std::string& track, GameObject* object);

  /// The asset's duration, seconds (0 without an asset).
  float Duration() const;
  /// The current time, seconds.
  float Time() const { return static_cast<float>(m_time); }
  bool IsPlaying() const { return m_playing; }

  /// Advances by `deltaTime` game seconds. The timeline system calls it.
  void Advance(float deltaTime);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

private:
  struct BoundTrack {
    Ref<GameObject> object;
    bool warned = false;
    int activeClip = -1;       // humanoid: the clip under way
    double lastClipTime = 0.0; // humanoid: where root motion was taken up to
  };
  GameObject* FindInScene(const std::string& path) const;
  void Bind();
  GameObject* BoundObject(size_t track);
  void EvaluateAt(double time);
  void EvaluateHumanoid(const TimelineTrack& track, BoundTrack& bound, GameObject& object, double time);
  void FireSignals(double from, double to, bool includeFrom);
  void CallSignal(GameObject& object, const TimelineTrack::Signal& signal) const;
  void ReleaseHumanoids();
  void Finish();

  std::shared_ptr<TimelineAsset> m_asset;
  std::vector<BoundTrack> m_bound;
  double m_time = 0.0;
  bool m_playing = false;
  bool m_held = false;    // Hold: at the end, showing the last frame
  bool m_atStart = false; // signals at exactly 0 fire on the first advance
  bool m_jumped = false;  // this evaluation is a jump, not playback (no root motion)
};

} // namespace tq
