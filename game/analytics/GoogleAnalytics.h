#pragma once
// The measurement-protocol sender of the run. The first one created survives scene loads and
// becomes `instance`; a later copy destroys itself at its creation step. At its creation step its
// fields come from AddIds: the Amazon tracking id and version code when "AmazonAds" is 1.

#include "game/analytics/MeasurementSender.h"
#include "game/core/WorldSlot.h"

namespace tq {
class TypeRegistry;
}

class GoogleAnalytics final : public MeasurementSender {
public:
  static void Reflect(tq::TypeRegistry& registry);

  /// The running world's live sender; none while no scene carries one.
  static const WorldSlot<GoogleAnalytics> instance;

  void Awake() override;

private:
  void TakeSettings();
};
