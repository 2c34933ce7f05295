/*
 * Publishes the input enums to the type registry as name and number pairs, so that text can name a
 * value. Key names come from the key table, while the other three enums are spelled out by hand.
 */
#include "engine/input/InputTypes.h"

#include "engine/input/InputSystem.h"
#include "engine/input/Key.h"
#include "engine/input/Touch.h"
#include "engine/reflect/TypeRegistry.h"

#include <string>
#include <utility>
#include <vector>

namespace tq {

void RegisterInputTypes() {
  TypeRegistry& r = TypeRegistry::Get();
  std::vector<std::pair<std::string, int>> keys;
  // KeyName gives a view, so each name is copied into a string of its own. The list includes None
  // at 0.
  for (int k = 0; k < kKeyCount; ++k) keys.emplace_back(std::string(KeyName(static_cast<Key>(k))), k);
  r.RegisterEnum<Key>("Key", std::move(keys));
  r.RegisterEnum<TouchPhase>("TouchPhase",
                             {{"Began", 0}, {"Moved", 1}, {"Stationary", 2}, {"Ended", 3}, {"Canceled", 4}});
  // These numbers repeat the declaration order of GamepadAxis, where Count is left out as it is no
  // real axis. Reordering the enum means editing this list too, since nothing here checks the two
  // against each other.
  r.RegisterEnum<GamepadAxis>(
      "GamepadAxis",
      {{"LeftX", 0}, {"LeftY", 1}, {"RightX", 2}, {"RightY", 3}, {"LeftTrigger", 4}, {"RightTrigger", 5}});
  r.RegisterEnum<GamepadButton>("GamepadButton", {{"A", 0},
                                                  {"B", 1},
                                                  {"X", 2},
                                                  {"Y", 3},
                                                  {"Back", 4},
                                                  {"Start", 5},
                                                  {"LeftShoulder", 6},
                                                  {"RightShoulder", 7},
                                                  {"DpadUp", 8},
                                                  {"DpadDown", 9},
                                                  {"DpadLeft", 10},
                                                  {"DpadRight", 11}});
}

} // namespace tq
