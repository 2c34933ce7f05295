/*
 * Shows a request as a blocking SDL message box and turns the pressed button's id into an Answer.
 * Both answer fields are filled from the same id whatever the dialog kind, so callers must read
 * just the field of the kind they asked for.
 */
#include "engine/platform/SdlDialogBackend.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <vector>

namespace tq {

DialogBackend::Answer SdlDialogBackend::Show(const DialogRequest& request) {
  std::vector<SDL_MessageBoxButtonData> buttons;
  const Uint32 enter = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
  const Uint32 escape = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  int escapeId = 0;
  switch (request.kind) {
  case DialogKind::Rate:
    buttons = {{enter, 0, "Rate"}, {0, 1, "Later"}, {escape, 2, "No, thanks"}};
    // Id 0 means "Rate" here, so the fallback has to be 2, or a failed or closed dialog would
    // count as a rating.
    escapeId = 2;
    break;
  case DialogKind::YesNo:
    buttons = {{enter, 1, "Yes"}, {escape, 0, "No"}};
    break;
  case DialogKind::Message:
    buttons = {{enter | escape, 0, "OK"}};
    break;
  }
  const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION,
                               SDL_GL_GetCurrentWindow(),
                               request.title.c_str(),
                               request.message.c_str(),
                               static_cast<int>(buttons.size()),
                               buttons.data(),
                               nullptr};
  int pressed = escapeId;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) {
    Log::Warning("the dialog '{}' could not be shown: {}", request.title, SDL_GetError());
    pressed = escapeId;
  }
  // SDL reports -1 when the box is closed without a button; that counts as Escape.
  if (pressed < 0) pressed = escapeId; // closed without a button
  Answer answer;
  answer.rate = pressed == 0 ? RateResult::Rated : pressed == 1 ? RateResult::RemindLater : RateResult::Declined;
  // Id 1 is "Yes" in a yes/no dialog but "Later" in a rate dialog.
  answer.yes = pressed == 1;
  return answer;
}

} // namespace tq
