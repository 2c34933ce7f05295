#pragma once
// A promotion of one of our own games in the in-house overlays: a tap opens that game's store
// page (Google Play, or the Amazon store in an Amazon build) and reports the tap.

#include "engine/core/Behaviour.h"

#include <string>

namespace tq {
class TypeRegistry;
}

class InHousePromo final : public tq::Behaviour {
public:
  static void Reflect(tq::TypeRegistry& registry);

  std::string PackageId; ///< the promoted game's package identifier

  /// Opens the promoted game's store page. Bound to the promotion's button.
  void OpenStore();
};
