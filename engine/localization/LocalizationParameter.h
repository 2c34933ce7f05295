#pragma once
// One "{[Name]}" value a localised label fills into its translation.

#include <string>

namespace tq {

struct LocalizationParameter {
  using IsFieldRecord = void;
  std::string Name;
  std::string Value;
};

} // namespace tq
