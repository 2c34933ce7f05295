/*
 * Describes the localization types to the type registry: each gets a name, its fields as member
 * pointers and, for the two behaviours, the operations that can be called on it.
 */
#include "engine/localization/LocalizationTypes.h"

#include "engine/localization/LocalizedLabel.h"
#include "engine/localization/SetLanguage.h"
#include "engine/reflect/TypeRegistry.h"

namespace tq {

void RegisterLocalizationTypes() {
  auto& registry = TypeRegistry::Get();
  // The strings are separate from the C++ identifiers, so renaming a member leaves its registered
  // name unchanged until the string is edited too.
  registry.RegisterRecord<LocalizationParameter>("LocalizationParameter")
      .Field("Name", &LocalizationParameter::Name)
      .Field("Value", &LocalizationParameter::Value);
  registry.Register<LocalizedLabel, Behaviour>("LocalizedLabel")
      .Field("Term", &LocalizedLabel::Term)
      .Field("FixRightToLeft", &LocalizedLabel::FixRightToLeft)
      .Field("MaxLineLength", &LocalizedLabel::MaxLineLength)
      .Field("LeaveNumbers", &LocalizedLabel::LeaveNumbers)
      .Field("ApplyParameters", &LocalizedLabel::ApplyParameters)
      .Field("Parameters", &LocalizedLabel::Parameters)
      .Op("Refresh", &LocalizedLabel::Refresh)
      .Op("SetTerm", &LocalizedLabel::SetTerm);
  registry.Register<SetLanguage, Behaviour>("SetLanguage")
      .Field("Language", &SetLanguage::Language)
      .Op("ApplyLanguage", &SetLanguage::ApplyLanguage);
}

} // namespace tq
