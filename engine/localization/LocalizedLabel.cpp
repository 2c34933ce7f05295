/*
 * Turns the label's fields into one Localization::Translate call and puts the result in the Text
 * on the same object. Each route to a new text ends in Refresh: the setters, OnEnable, Start and
 * the language listener. The listener is registered only between OnEnable and OnDisable.
 */
#include "engine/localization/LocalizedLabel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"

namespace tq {

void LocalizedLabel::Refresh() {
  Text* text = GetGameObject().GetComponent<Text>();
  if (!text) {
    Log::Warning("LocalizedLabel on '{}': there is no Text on the object to show '{}' in", GetGameObject().Name(),
                 Term);
    return;
  }
  // An empty term leaves whatever the Text already shows.
  if (Term.empty()) return;
  Localization::ParameterMap local;
  // When a name is listed twice, the later entry wins.
  for (const auto& p : Parameters) local.insert_or_assign(p.Name, p.Value);
  Localization::TranslateOptions options;
  options.fixRightToLeft = FixRightToLeft;
  options.maxLineLength = MaxLineLength;
  options.leaveNumbers = LeaveNumbers;
  options.applyParameters = ApplyParameters;
  // Points at a local map, so it is valid only for the Translate call below.
  options.parameters = &local;
  text->SetText(Localization::Translate(Term, options));
}

void LocalizedLabel::SetTerm(const std::string& term) {
  Term = term;
  Refresh();
}

void LocalizedLabel::SetParameter(const std::string& name, const std::string& value) {
  for (auto& p : Parameters)
    if (p.Name == name) {
      p.Value = value;
      Refresh();
      return;
    }
  Parameters.push_back({name, value});
  Refresh();
}

void LocalizedLabel::OnEnable() {
  m_listener = Localization::AddLanguageChangedListener([this] { Refresh(); });
  Refresh();
}

// Fields set in code after the component was added are seen here.
void LocalizedLabel::Start() { Refresh(); }

void LocalizedLabel::OnDisable() {
  // The callback captures `this`, so it must not stay registered after the label is disabled.
  Localization::RemoveLanguageChangedListener(m_listener);
  m_listener = 0;
}

} // namespace tq
