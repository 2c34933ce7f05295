/*
 * Makes timelines loadable through Resources and describes the player, its binding record and its
 * wrap mode to the type registry under string names.
 */
#include "engine/timeline/TimelineTypes.h"

#include "engine/io/Resources.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/timeline/TimelinePlayer.h"

namespace tq {

void RegisterTimelineTypes() {
  Resources::RegisterLoader<TimelineAsset>(&TimelineAsset::LoadFromContent);
  auto& registry = TypeRegistry::Get();
  // These numbers must stay equal to the enumerators' values in TimelineWrapMode, where None is 0
  // and Hold is 1.
  registry.RegisterEnum<TimelineWrapMode>("TimelineWrapMode", {{"None", 0}, {"Hold", 1}});
  registry.RegisterRecord<TimelineBinding>("TimelineBinding")
      .Field("Track", &TimelineBinding::Track)
      .Field("Object", &TimelineBinding::Object);
  // Play is overloaded, so the void() signature picks the form without an argument; the one taking
  // an asset is not registered.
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
