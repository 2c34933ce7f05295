#include "engine/ui/Gui.h"

#include "engine/ui/UiSystem.h"

namespace tq {

bool Gui::Button(const Rect& rect, std::string_view label) {
  UiSystem* ui = UiSystem::Current();
  return ui && ui->ImmediateButton(rect, label);
}

void Gui::Label(const Rect& rect, std::string_view text, int fontSize) {
  if (UiSystem* ui = UiSystem::Current()) ui->ImmediateLabel(rect, text, fontSize);
}

} // namespace tq
