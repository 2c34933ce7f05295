#include "engine/timeline/TimelineTypes.h"

#include "engine/io/Resources.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/timeline/TimelinePlayer.h"

namespace tq {

void RegisterTimelineTypes() {
  Resources::RegisterLoader<TimelineAsset>(&TimelineAsset::LoadFromContent);
  auto& registry = TypeRegistry::Get();
  registry.RegisterEnum<TimelineWrapMode>("TimelineWrapMode", {{"None", 0}, {"Hold", 1}});
  registry.RegisterRecord<TimelineBinding>("TimelineBinding")
      .Field("Track", &TimelineBinding::Track)
      .Field("Object", &TimelineBinding::Object);
  TimelinePlayer::Reflect(registry);
}

} // namespace tq
