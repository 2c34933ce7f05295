#pragma once
// Shows a native dialog and tells which button was pressed. SdlDialogBackend on the desktop,
// RecordingDialogBackend in tests and headless runs, a mobile port's own on a phone.

#include "engine/platform/DialogRequest.h"

namespace tq {

class DialogBackend {
public:
  /// `rate` answers a rate dialog, `yes` a yes/no dialog; a message box only needs closing.
  struct Answer {
    RateResult rate = RateResult::Declined;
    bool yes = false;
  };
  virtual ~DialogBackend() = default;
  /// Shows `request` and returns the player's answer. Main thread; may wait for the player.
  virtual Answer Show(const DialogRequest& request) = 0;
};

} // namespace tq
