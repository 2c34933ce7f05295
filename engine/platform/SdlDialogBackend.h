#pragma once
// Native dialogs as SDL message boxes, modal over the game window. Rate: "Rate", "Later",
// "No, thanks" (Escape); yes/no: "Yes", "No" (Escape); message box: "OK".

#include "engine/platform/DialogBackend.h"

namespace tq {

class SdlDialogBackend final : public DialogBackend {
public:
  Answer Show(const DialogRequest& request) override;
};

} // namespace tq
