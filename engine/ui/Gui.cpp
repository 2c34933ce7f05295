/*
 * Forwards immediate-mode calls to the UiSystem of the running world, looked up afresh on each
 * call, so no pointer is kept between calls.
 */
#include "engine/ui/Gui.h"

#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

namespace tq {

bool Gui::Button(const Rect& rect, std::string_view label) {
  UiSystem* ui = World::RunningService<UiSystem>();
  return ui && ui->ImmediateButton(rect, label);
}

void Gui::Label(const Rect& rect, std::string_view text, int fontSize) {
  if (UiSystem* ui = World::RunningService<UiSystem>()) ui->ImmediateLabel(rect, text, fontSize);
}

} // namespace tq
