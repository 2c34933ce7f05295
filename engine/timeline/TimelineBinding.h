#pragma once
// Which scene object a track of the played timeline drives, overriding the track's own path.

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <string>

namespace tq {

struct TimelineBinding {
  using IsFieldRecord = void;
  std::string Track; ///< the track's name (its binding path unless the asset names it)
  Ref<GameObject> Object;
};

} // namespace tq
