/*
 * Applies the stored language at start and marks its button. Start chooses between the first run,
 * with the panel open, and later runs, with it closed; both it and SaveLangues end in SetButtons,
 * which does the enabling, disabling and applying.
 */
#include "game/frontend/LaguageSelection.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/localization/SetLanguage.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"

void LaguageSelection::Start() {
  const int language = tq::PlayerPrefs::GetInt(kLanguageKey, 0);
  if (tq::PlayerPrefs::GetInt(kFirstKey, 0) != 0) {
    if (SettingPanel) SettingPanel->SetActive(false);
    SetButtons(language, false);
    return;
  }
  if (SettingPanel) SettingPanel->SetActive(true);
  // Set when the panel opens, not when a language is picked. If the player leaves without
  // choosing, the next start counts as a later one: the panel stays closed, and index 0 is applied
  // with its button disabled.
  tq::PlayerPrefs::SetInt(kFirstKey, 1);
  SetButtons(language, true);
}

void LaguageSelection::SetButtons(int index, bool First) {
  // All buttons are enabled first so that the one disabled by the previous choice can be pressed
  // again.
  for (const auto& button : Buttons)
    if (button) button->SetInteractable(true);
  if (index < 0 || static_cast<size_t>(index) >= Buttons.size() || !Buttons[static_cast<size_t>(index)]) {
    tq::Log::Warning("LaguageSelection: there is no language button {} (of {}); the language stays as it is", index,
                     Buttons.size());
    return;
  }
  tq::Button& chosen = *Buttons[static_cast<size_t>(index)];
  if (!First) chosen.SetInteractable(false);
  if (auto* language = chosen.GetGameObject().GetComponent<tq::SetLanguage>())
    language->ApplyLanguage();
  else
    tq::Log::Warning("LaguageSelection: button '{}' has no SetLanguage", chosen.GetGameObject().Name());
}

void LaguageSelection::SaveLangues(int index) {
  tq::PlayerPrefs::SetInt(kLanguageKey, index);
  SetButtons(index, false);
}

void LaguageSelection::Reflect(tq::TypeRegistry& r) {
  r.Register<LaguageSelection, tq::Behaviour>("LaguageSelection")
      .Field("SettingPanel", &LaguageSelection::SettingPanel)
      .Field("Buttons", &LaguageSelection::Buttons)
      .Op("SaveLangues", &LaguageSelection::SaveLangues);
}
