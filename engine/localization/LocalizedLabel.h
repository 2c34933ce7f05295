#pragma once
// Shows the translation of `Term` in the Text on the same object, and shows it again whenever
// the current language changes (and on every enable, in case it changed meanwhile).

#include "engine/core/Behaviour.h"
#include "engine/localization/Localization.h"
#include "engine/localization/LocalizationParameter.h"

#include <string>
#include <vector>

namespace tq {

class LocalizedLabel final : public Behaviour {
public:
  std::string Term;                              ///< the term translated
  bool FixRightToLeft = true;                    ///< visual order and joined forms for Arabic and Hebrew
  int MaxLineLength = 0;                         ///< right-to-left lines break before this many characters; 0 = none
  bool LeaveNumbers = true;                      ///< false shows digits of right-to-left text as Arabic-Indic
  bool ApplyParameters = false;                  ///< fill "{[Name]}" from `Parameters`, then the global values
  std::vector<LocalizationParameter> Parameters; ///< this label's own parameter values

  /// Translates `Term` again and writes it into the Text. Scene event lists may call it.
  void Refresh();
  /// Changes the term and shows its translation at once.
  void SetTerm(const std::string& term);
  /// Sets one of this label's parameters and shows the result.
  void SetParameter(const std::string& name, const std::string& value);

  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

private:
  Localization::ListenerId m_listener = 0;
};

} // namespace tq
