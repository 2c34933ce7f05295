#pragma once
// A language button's choice: ApplyLanguage switches the current language to `Language` (a name
// such as "Arabic" or a code such as "ar") when the tables know it, and does nothing otherwise.

#include "engine/core/Behaviour.h"

#include <string>

namespace tq {

class SetLanguage final : public Behaviour {
public:
  std::string Language; ///< name or code of the language this button stands for

  /// Switches to `Language` if it is known; returns whether it is the current language now.
  bool Apply();
  /// The operation buttons and event lists bind: Apply() without a result.
  void ApplyLanguage() { (void)Apply(); }
};

} // namespace tq
