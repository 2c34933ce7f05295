// The language panel of the main menu: the first start, a choice, and later starts.

#include "game/frontend/LaguageSelection.h"

#include "engine/localization/Localization.h"
#include "tests/game/frontend/FrontendFixture.h"

namespace game_test {
namespace {

// Starts the menu scene and compares the current language, the stored index and the state of the
// buttons. A choice is stored as a button's index under "language", and a later start looks up
// that button again. Enabled() lists the buttons in index order, so one comparison shows both the
// disabled button and that the others stayed enabled.
class LaguageSelectionTest : public FrontendFixture {
protected:
  LaguageSelection& Panel() { return Get<LaguageSelection>("Menu"); }
  std::vector<bool> Enabled() {
    std::vector<bool> on;
    for (const auto& b : Panel().Buttons) on.push_back(b->interactable);
    return on;
  }
};

TEST_F(LaguageSelectionTest, TheFirstStartAppliesButtonZeroWithEveryButtonEnabled) {
  // German is set first, so the English seen below must come from the start itself.
  tq::Localization::SetCurrentLanguage("German");
  Start("Menu");
  EXPECT_TRUE(Shown("UI/LanguagePanel"));
  EXPECT_EQ(tq::Localization::CurrentName(), "English");
  EXPECT_EQ(Enabled(), std::vector<bool>(6, true));
  EXPECT_EQ(Get<tq::Text>("UI/Menu/Play/Label").GetText(), "Play");
}

TEST_F(LaguageSelectionTest, AChoiceIsStoredMarkedAndShownAtOnce) {
  Start("Menu");
  Click("UI/LanguagePanel/Box/Spanish"); // button 2
  EXPECT_EQ(Pref("language"), 2);
  EXPECT_EQ(tq::Localization::CurrentName(), "Spanish");
  std::vector<bool> expected(6, true);
  expected[2] = false;
  EXPECT_EQ(Enabled(), expected);
  EXPECT_EQ(Get<tq::Text>("UI/Menu/Play/Label").GetText(), "Jugar");
}

TEST_F(LaguageSelectionTest, LaterStartsKeepThePanelClosedAndApplyTheSavedChoice) {
  Start("Menu");
  Click("UI/LanguagePanel/Box/Arabic");
  // Going back to English between the starts leaves the stored index as the only source for
  // Arabic.
  tq::Localization::SetCurrentLanguage("English");
  Start("Menu");
  EXPECT_FALSE(Shown("UI/LanguagePanel"));
  EXPECT_EQ(tq::Localization::CurrentName(), "Arabic");
  EXPECT_FALSE(Panel().Buttons[5]->interactable);
  EXPECT_TRUE(tq::Localization::IsRightToLeft());
}

TEST_F(LaguageSelectionTest, AStoredIndexWithoutAButtonChangesNothing) {
  tq::PlayerPrefs::SetInt("First", 1);
  // The six buttons have the indices 0 to 5, so 17 matches none and French stays current.
  tq::PlayerPrefs::SetInt("language", 17);
  tq::Localization::SetCurrentLanguage("French");
  Start("Menu");
  EXPECT_EQ(tq::Localization::CurrentName(), "French");
  EXPECT_EQ(Enabled(), std::vector<bool>(6, true));
  EXPECT_TRUE(log.Contains(tq::LogLevel::Warning, "no language button 17"));
}

} // namespace
} // namespace game_test
