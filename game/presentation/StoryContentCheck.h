#pragma once
// The --check of the level's conversations: every line and every speaker's name must be a term
// of the language tables, so no conversation shows a raw key or an untranslated line.

#include <string>
#include <vector>

namespace tq {
class Scene;
} // namespace tq

class StoryContentCheck {
public:
  /// Appends an error per line or speaker name of `scene`'s dialogue triggers that no language
  /// table has, naming `file`, the object and the field.
  static void CheckScene(const tq::Scene& scene, const std::string& file, std::vector<std::string>& errors);
};
