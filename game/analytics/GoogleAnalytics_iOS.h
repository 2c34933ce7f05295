#pragma once
// The measurement-protocol sender of the iOS store, configured on its scene object (tracking
// id, application id, name and version). While the first scene of the build is loaded it
// switches itself to the inert tracking id always (no iOS build is made); the configured id is not
// restored, so only the sender of the build's own store keeps reporting.

#include "game/analytics/MeasurementSender.h"
#include "game/core/WorldSlot.h"

namespace tq {
class TypeRegistry;
}

class GoogleAnalytics_iOS final : public MeasurementSender {
public:
  static void Reflect(tq::TypeRegistry& registry);

  static constexpr const char* kInertPropertyID = "00-00000000-0";
  /// The running world's live sender of this store; none while no scene carries one.
  static const WorldSlot<GoogleAnalytics_iOS> instance;

  void Awake() override;
  void Update() override;
};
