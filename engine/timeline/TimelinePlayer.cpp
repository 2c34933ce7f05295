/*
 * Plays a timeline by sampling its tracks onto scene objects and calling operations as signal
 * times pass. Play binds the tracks to objects and applies time 0; Advance then moves m_time,
 * applies it through EvaluateAt, fires the signals inside the step and calls Finish at the end.
 * SetTime and Evaluate use EvaluateAt too, with m_jumped set, and fire no signals. m_bound runs
 * parallel to the asset's track list and keeps a track's object, active clip and last clip time
 * between frames.
 */
#include "engine/timeline/TimelinePlayer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/timeline/TimelineAnimationTarget.h"
#include "engine/timeline/TimelineSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace tq {
namespace {

glm::vec3 CatmullRom(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, float t) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

// Where `time` falls among the keys that set one channel (keys carry their channels together, and
// any may leave one out): on a single key (before the first, after the last), or between two, with
// their neighbours for a curve. Walked in place: a timeline is sampled every frame.
struct ChannelSpan {
  int held = -1; ///< the one key whose value holds, or -1 when between
  int before2 = -1, before = -1, after = -1, after2 = -1;
};

template <typename Has>
std::optional<ChannelSpan> FindSpan(const std::vector<TimelineTrack::Key>& keys, double time, Has has) {
  const int count = static_cast<int>(keys.size());
  const auto at = [&](int i) -> const TimelineTrack::Key& { return keys[static_cast<size_t>(i)]; };
  const auto nextFrom = [&](int i) {
    while (i < count && !has(at(i))) ++i;
    return i < count ? i : -1;
  };
  int last = count - 1;
  while (last >= 0 && !has(at(last))) --last;
  if (last < 0) return std::nullopt; // no key sets it
  ChannelSpan span;
  // Keys that leave the channel out are skipped. With keys at 0, 2 and 5 s where the one at 2 sets
  // no position, a position asked for at 3 s lies between the keys at 0 and 5, and the caller's
  // fraction is 3/5.
  const int first = nextFrom(0);
  if (time <= at(first).time) {
    span.held = first;
  } else if (time >= at(last).time) {
    span.held = last;
  } else {
    span.before = first;
    span.after = nextFrom(first + 1);
    while (at(span.after).time < time) {
      span.before2 = span.before;
      span.before = span.after;
      span.after = nextFrom(span.after + 1);
    }
    span.after2 = nextFrom(span.after + 1);
  }
  return span;
}

// The channel at `time` from the keys that set it: held before the first and after the last key,
// a curve (or straight lines) between.
template <typename Get>
std::optional<glm::vec3> SampleChannel(const std::vector<TimelineTrack::Key>& keys, double time, bool smooth, Get get) {
  const auto span = FindSpan(keys, time, [&](const TimelineTrack::Key& k) { return get(k).has_value(); });
  if (!span) return std::nullopt;
  const auto value = [&](int i) { return *get(keys[static_cast<size_t>(i)]); };
  if (span->held >= 0) return value(span->held);
  const double t1 = keys[static_cast<size_t>(span->before)].time;
  const double t2 = keys[static_cast<size_t>(span->after)].time;
  const glm::vec3 p1 = value(span->before);
  const glm::vec3 p2 = value(span->after);
  const auto f = static_cast<float>((time - t1) / (t2 - t1));
  if (!smooth) return p1 + (p2 - p1) * f;
  // At either end a missing neighbour is made up by going on in a straight line. With just two
  // keys at 0 and 3 the points are -3, 0, 3 and 6, and the curve becomes the straight line between
  // them: 1.5 at the middle.
  const glm::vec3 p0 = span->before2 >= 0 ? value(span->before2) : p1 - (p2 - p1);
  const glm::vec3 p3 = span->after2 >= 0 ? value(span->after2) : p2 + (p2 - p1);
  return CatmullRom(p0, p1, p2, p3, f);
}

// Turns the stored degrees into quaternions and interpolates between those, so the turn takes the
// shorter way: from 0 to 270 degrees about one axis it goes 90 degrees backwards. Smooth eases in
// and out of the keys instead of curving through neighbours; a fraction of 0.25 becomes 0.15625.
std::optional<glm::quat> SampleRotation(const std::vector<TimelineTrack::Key>& keys, double time, bool smooth) {
  const auto span = FindSpan(keys, time, [](const TimelineTrack::Key& k) { return k.rotation.has_value(); });
  if (!span) return std::nullopt;
  const auto value = [&](int i) { return glm::quat(glm::radians(*keys[static_cast<size_t>(i)].rotation)); };
  if (span->held >= 0) return value(span->held);
  const double t1 = keys[static_cast<size_t>(span->before)].time;
  const double t2 = keys[static_cast<size_t>(span->after)].time;
  float f = static_cast<float>((time - t1) / (t2 - t1));
  if (smooth) f = f * f * (3.0f - 2.0f * f);
  return glm::slerp(value(span->before), value(span->after), f);
}

template <typename T> T* FindInterface(GameObject& object) {
  for (const auto& c : object.Components())
    if (auto* found = dynamic_cast<T*>(c.get())) return found;
  return nullptr;
}

} // namespace

void TimelinePlayer::OnEnable() {
  if (TimelineSystem* system = TimelineSystem::Of(*this)) system->Register(*this);
}

void TimelinePlayer::OnDisable() {
  if (TimelineSystem* system = TimelineSystem::Of(*this)) system->Unregister(*this);
}

void TimelinePlayer::Start() {
  if (PlayOnAwake) Play();
}

float TimelinePlayer::Duration() const {
  const TimelineAsset* asset = m_asset ? m_asset.get() : Asset.Get();
  return asset ? static_cast<float>(asset->duration) : 0.0f;
}

void TimelinePlayer::Play() { Play(Asset.asset); }

void TimelinePlayer::Play(std::shared_ptr<TimelineAsset> asset) {
  if (!asset) {
    Log::Warning("TimelinePlayer on '{}': Play without a timeline asset does nothing", GetGameObject().Name());
    return;
  }
  // Must come before m_asset and m_bound are replaced, as it needs the old tracks and objects to
  // hand the characters back.
  ReleaseHumanoids();
  m_asset = std::move(asset);
  Bind();
  m_time = 0.0;
  m_playing = true;
  m_held = false;
  // Time 0 is posed at once, but signals at 0 wait for the first Advance, which this flag tells to
  // include its starting time.
  m_atStart = true;
  m_jumped = true;
  EvaluateAt(0.0);
  m_jumped = false;
}

void TimelinePlayer::Pause() { m_playing = false; }

void TimelinePlayer::Resume() {
  if (m_asset && !m_held) m_playing = true;
}

void TimelinePlayer::Stop() {
  const bool was = m_playing || m_held;
  m_playing = false;
  m_held = false;
  m_time = 0.0;
  ReleaseHumanoids();
  if (was) OnStopped.Invoke();
}

void TimelinePlayer::SetTime(float seconds) {
  if (!m_asset) m_asset = Asset.asset;
  if (!m_asset) return;
  if (m_bound.size() != m_asset->tracks.size()) Bind();
  m_time = std::clamp(static_cast<double>(std::isfinite(seconds) ? seconds : 0.0f), 0.0, m_asset->duration);
  // The next Advance then counts signals strictly after the new time, so one lying exactly on it
  // is skipped.
  m_atStart = false;
  // Moving back from a held end lets playback run again.
  if (m_held && m_time < m_asset->duration) {
    m_held = false;
    m_playing = true;
  }
  m_jumped = true;
  EvaluateAt(m_time);
  m_jumped = false;
}

void TimelinePlayer::Evaluate() {
  if (!m_asset) return;
  m_jumped = true;
  EvaluateAt(m_time);
  m_jumped = false;
}

void TimelinePlayer::SetBinding(const std::string& track, GameObject* object) {
  std::erase_if(Bindings, [&](const TimelineBinding& b) { return b.Track == track; });
  if (object) Bindings.push_back({track, Ref<GameObject>(object)});
  if (m_asset) Bind();
}

GameObject* TimelinePlayer::FindInScene(const std::string& path) const {
  if (path.empty()) return nullptr;
  const Scene* scene = GetGameObject().GetScene();
  if (!scene) return nullptr;
  // "Room/Lamp" asks for a root named Room and then for Lamp below it. If that root has no such
  // child the search goes on, since several roots may share a name.
  const auto slash = path.find('/');
  const std::string_view rootName = std::string_view(path).substr(0, slash);
  for (const auto& root : scene->Roots()) {
    if (root->Name() != rootName) continue;
    if (slash == std::string::npos) return root.get();
    if (Transform* t = root->GetTransform().Find(std::string_view(path).substr(slash + 1))) return &t->GetGameObject();
  }
  return nullptr;
}

void TimelinePlayer::Bind() {
  m_bound.assign(m_asset ? m_asset->tracks.size() : 0, BoundTrack{});
  for (size_t i = 0; i < m_bound.size(); ++i) {
    const TimelineTrack& track = m_asset->tracks[i];
    GameObject* object = nullptr;
    // No early exit: with several entries for one track the last one decides, and a last entry
    // without an object leaves the path to be tried.
    for (const auto& b : Bindings)
      if (b.Track == track.name) object = b.Object.Get();
    if (!object) object = FindInScene(track.binding);
    m_bound[i].object = Ref<GameObject>(object);
  }
}

GameObject* TimelinePlayer::BoundObject(size_t track) {
  BoundTrack& bound = m_bound[track];
  GameObject* object = bound.object.Get();
  if (!object && !bound.warned) {
    bound.warned = true;
    const TimelineTrack& t = m_asset->tracks[track];
    Log::Warning("TimelinePlayer on '{}': track '{}' of '{}' drives nothing (no object at '{}')",
                 GetGameObject().Name(), t.name, m_asset->name, t.binding);
  }
  return object;
}

void TimelinePlayer::EvaluateAt(double time) {
  if (m_bound.size() != m_asset->tracks.size()) Bind();
  for (size_t i = 0; i < m_asset->tracks.size(); ++i) {
    const TimelineTrack& track = m_asset->tracks[i];
    // Signals depend on the step taken, not on a single time, so FireSignals handles them.
    if (track.kind == TimelineTrackKind::Signal) continue;
    GameObject* object = BoundObject(i);
    if (!object) continue;
    switch (track.kind) {
    case TimelineTrackKind::Activation: {
      // The end is excluded: a span from 1 to 3 is on at 1 and off at 3, and a span that begins at
      // 3 takes over without a gap.
      const bool inside = std::any_of(track.spans.begin(), track.spans.end(),
                                      [&](const TimelineTrack::Span& s) { return time >= s.start && time < s.end; });
      if (object->ActiveSelf() != inside) object->SetActive(inside);
      break;
    }
    case TimelineTrackKind::Transform: {
      Transform& t = object->GetTransform();
      if (auto p = SampleChannel(track.keys, time, track.smooth, [](const auto& k) { return k.position; }))
        t.SetLocalPosition(*p);
      if (auto r = SampleRotation(track.keys, time, track.smooth)) t.SetLocalRotation(*r);
      if (auto s = SampleChannel(track.keys, time, track.smooth, [](const auto& k) { return k.scale; }))
        t.SetLocalScale(*s);
      break;
    }
    case TimelineTrackKind::Humanoid:
      EvaluateHumanoid(track, m_bound[i], *object, time);
      break;
    case TimelineTrackKind::Signal:
      break;
    }
  }
}

void TimelinePlayer::EvaluateHumanoid(const TimelineTrack& track, BoundTrack& bound, GameObject& object, double time) {
  auto* target = FindInterface<TimelineAnimationTarget>(object);
  if (!target) {
    if (!bound.warned) {
      bound.warned = true;
      Log::Warning("TimelinePlayer on '{}': '{}' has no animation controller for track '{}'", GetGameObject().Name(),
                   object.Name(), track.name);
    }
    return;
  }
  int index = -1;
  // Keeps the last match, so of two overlapping clips the later in the list plays.
  for (size_t c = 0; c < track.clips.size(); ++c)
    if (time >= track.clips[c].start && time < track.clips[c].start + track.clips[c].duration)
      index = static_cast<int>(c);
  if (index != bound.activeClip) {
    // Control is taken when a clip follows none and given back when none follows a clip; going
    // from one clip straight to another keeps it.
    if (bound.activeClip < 0) target->BeginTimelineControl();
    if (index < 0) target->EndTimelineControl();
    bound.activeClip = index;
    if (index >= 0) {
      // Played into: root motion counts from the clip's start. Jumped into: from here.
      const auto& c = track.clips[static_cast<size_t>(index)];
      bound.lastClipTime = m_jumped ? c.clipIn + (time - c.start) * c.speed : c.clipIn;
    }
  }
  if (index < 0) return;
  const auto& clip = track.clips[static_cast<size_t>(index)];
  // A clip starting at 2 s with clipIn 0.5 and speed 2 stands at 2.5 at timeline time 3. Played
  // into at 2.1, it stands at 0.7 and the root moves by the stretch from 0.5 to 0.7; jumped into,
  // the two times are equal and nothing moves.
  const double clipTime = clip.clipIn + (time - clip.start) * clip.speed;
  target->SampleClip(clip.clip, static_cast<float>(clipTime), 1.0f);
  if (clip.moveRoot && clipTime > bound.lastClipTime) {
    const auto motion =
        target->RootMotion(clip.clip, static_cast<float>(bound.lastClipTime), static_cast<float>(clipTime));
    Transform& t = object.GetTransform();
    // The motion is in the character's axes, so its offset is turned by the present rotation
    // first: facing 90 degrees about y, one metre along z becomes one metre along x.
    t.SetPositionAndRotation(t.Position() + t.Rotation() * motion.position, t.Rotation() * motion.rotation);
  }
  bound.lastClipTime = clipTime;
}

void TimelinePlayer::ReleaseHumanoids() {
  if (!m_asset) return;
  for (size_t i = 0; i < m_bound.size() && i < m_asset->tracks.size(); ++i) {
    if (m_bound[i].activeClip < 0) continue;
    // Cleared before the character is told, and checked above, so control is given back once even
    // if this runs again.
    m_bound[i].activeClip = -1;
    if (GameObject* object = m_bound[i].object.Get())
      if (auto* target = FindInterface<TimelineAnimationTarget>(*object)) target->EndTimelineControl();
  }
}

void TimelinePlayer::FireSignals(double from, double to, bool includeFrom) {
  struct Due {
    double time;
    size_t track;
    size_t index;
  };
  std::vector<Due> due;
  for (size_t i = 0; i < m_asset->tracks.size(); ++i) {
    const TimelineTrack& track = m_asset->tracks[i];
    if (track.kind != TimelineTrackKind::Signal) continue;
    for (size_t s = 0; s < track.signals.size(); ++s) {
      const double t = track.signals[s].time;
      // The step is open at its start and closed at its end, so a signal at 2 fires in the step
      // 1.9 to 2 and not again in 2 to 2.1.
      if ((t > from || (includeFrom && t == from)) && t <= to) due.push_back({t, i, s});
    }
  }
  std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.time < b.time; });
  const auto asset = m_asset; // a signal may play another timeline
  for (const Due& d : due)
    if (GameObject* object = d.track < m_bound.size() ? BoundObject(d.track) : nullptr)
      CallSignal(*object, asset->tracks[d.track].signals[d.index]);
}

void TimelinePlayer::CallSignal(GameObject& object, const TimelineTrack::Signal& signal) const {
  const auto& registry = TypeRegistry::Get();
  const ArgKind kind = KindOf(signal.argument);
  // The object's own operations come before those of its components, and the first match by name
  // and argument kind ends the search, so one signal makes one call.
  if (const TypeInfo* type = registry.TypeOf(object))
    if (const Operation* op = type->FindOperation(signal.operation, kind)) {
      op->invoke(object, signal.argument);
      return;
    }
  for (const auto& component : object.Components())
    if (const TypeInfo* type = registry.TypeOf(*component))
      if (const Operation* op = type->FindOperation(signal.operation, kind)) {
        op->invoke(*component, signal.argument);
        return;
      }
  Log::Error("TimelinePlayer on '{}': signal '{}' at {} s finds no such operation on '{}'", GetGameObject().Name(),
             signal.operation, signal.time, object.Name());
}

void TimelinePlayer::Advance(float deltaTime) {
  // Written as a negated test so that NaN is refused along with negative steps; a step of 0
  // passes.
  if (!m_playing || !m_asset || !(deltaTime >= 0.0f)) return;
  const double from = m_time;
  // With a duration of 6, a sum of 5.999995 becomes 6, which lets the finish test below pass in
  // this frame.
  double to = std::min(m_time + deltaTime, m_asset->duration);
  // Frame times summed in floats fall a hair short of the duration; that hair is the end.
  if (to >= m_asset->duration - 1e-5) to = m_asset->duration;
  const bool includeFrom = m_atStart;
  m_atStart = false;
  m_time = to;
  // Objects are posed first, so a signal's operation finds them at the new time. m_time is stored
  // earlier still, so a SetTime made by a signal is not overwritten.
  EvaluateAt(to);
  FireSignals(from, to, includeFrom);
  // Tested again because a signal may have paused, stopped or restarted the timeline.
  if (m_playing && m_time >= m_asset->duration) Finish();
}

void TimelinePlayer::Finish() {
  m_playing = false;
  m_held = WrapMode == TimelineWrapMode::Hold;
  OnFinished.Invoke();
  // A listener of OnFinished may call Play, which sets m_playing; the new run must then not be
  // released or reported as stopped.
  if (WrapMode == TimelineWrapMode::None && !m_playing) {
    ReleaseHumanoids();
    OnStopped.Invoke();
  }
}

void TimelinePlayer::Reflect(TypeRegistry& registry) {
  // Play is overloaded, so the written signature selects the form without arguments.
  registry.Register<TimelinePlayer, Behaviour>("TimelinePlayer")
      .Field("Asset", &TimelinePlayer::Asset)
      .Field("PlayOnAwake", &TimelinePlayer::PlayOnAwake)
      .Field("WrapMode", &TimelinePlayer::WrapMode)
      .Field("Bindings", &TimelinePlayer::Bindings)
      .Field("OnFinished", &TimelinePlayer::OnFinished)
      .Field("OnStopped", &TimelinePlayer::OnStopped)
      .Op<void()>("Play", &TimelinePlayer::Play)
      .Op("Pause", &TimelinePlayer::Pause)
      .Op("Resume", &TimelinePlayer::Resume)
      .Op("Stop", &TimelinePlayer::Stop)
      .Op("Evaluate", &TimelinePlayer::Evaluate)
      .Op("SetTime", &TimelinePlayer::SetTime);
}

} // namespace tq
