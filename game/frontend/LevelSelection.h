#pragma once
// The level list: one card per mission, paged; levels 0 to "Unlock_level" can be played. A
// chosen level goes to "Activity" and the character shop loads.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <string>
#include <string_view>
#include <vector>

namespace tq {
class GameObject;
class Slider;
class Text;
class Transform;
class TypeRegistry;
} // namespace tq

class LevelSelection final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  static constexpr std::string_view kUnlockKey = "Unlock_level";
  static constexpr std::string_view kActivityKey = "Activity";
  static constexpr std::string_view kScreenName = "LevelSelection";
  static constexpr std::string_view kNextScene = "PlayerSelection";
  static constexpr std::string_view kBackScene = "Menu";

  tq::Ref<tq::GameObject> loading; ///< loading panel
  tq::Ref<tq::Text> LoadingText;   ///< load progress, "45%"
  tq::Ref<tq::Slider> slider;      ///< load progress, 0..1
  tq::Ref<tq::Transform> levels;   ///< child i carries the button of level i
  int index = 0;                   ///< page shown, 0-based
  tq::Ref<tq::GameObject> NextBtn; ///< page arrows
  tq::Ref<tq::GameObject> PreviousBtn;
  std::vector<tq::Ref<tq::GameObject>> Levels; ///< one entry per page
  std::vector<tq::Ref<tq::GameObject>> Footer; ///< one page indicator per page

  /// "Activity" = `lvl`, the loading panel, the character shop loaded. Level buttons.
  void PlayLevel(int lvl);
  /// The next page; the next arrow hides on the last page. Next arrow.
  void NextBtnF();
  /// The previous page; the previous arrow hides on the first page. Previous arrow.
  void PreviousBtnF();
  /// Back to the main menu through the loading panel. Back button.
  void BackButton();
  /// The rate-the-app page. Rate button.
  void rateUs();

  /// The highest unlocked level read at the start step.
  int UnlockedLevel() const { return unlockLevelNum; }

  void Start() override;

  /// The loading routine of this screen: scene `a`, progress on `slider` and `LoadingText`.
  tq::Routine LoadAsyncronously(std::string a);

private:
  void Load(std::string_view scene);
  void ShowPage(int page, bool shown);
  void ShowOnly(int page);

  int unlockLevelNum = 0;
  bool m_loading = false;
};
