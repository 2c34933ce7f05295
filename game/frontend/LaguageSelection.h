#pragma once
// The language panel: one button per language (each with a SetLanguage naming its language).
// It opens by itself on the very first start; the chosen button index is kept under "language"
// and applied again at every later start, with that button disabled to mark it.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <string_view>
#include <vector>

namespace tq {
class Button;
class GameObject;
class TypeRegistry;
} // namespace tq

class LaguageSelection final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  static constexpr std::string_view kLanguageKey = "language";
  static constexpr std::string_view kFirstKey = "First";

  tq::Ref<tq::GameObject> SettingPanel;     ///< the language panel
  std::vector<tq::Ref<tq::Button>> Buttons; ///< one per language, in panel order

  /// "language" = `index`, then SetButtons(index, false). Language button `index`.
  void SaveLangues(int index);
  /// Every button interactable except button `index` (unless `First`), then the language of
  /// button `index` applied. An index without a button logs a warning and applies nothing.
  void SetButtons(int index, bool First);

  void Start() override;
};
