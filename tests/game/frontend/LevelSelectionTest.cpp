// The level list: which cards open, paging with its arrows and footer, and a chosen level going
// to "Activity" and on to the character shop.

#include "game/frontend/LevelSelection.h"

#include "game/frontend/LevelCard.h"
#include "tests/game/frontend/FrontendFixture.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace game_test {
namespace {

// Runs the level list scene and reads its state from buttons, visible objects, preferences and the
// log. The stored "Unlock_level" decides which of the ten cards can be played, while a separate
// index from 0 to 9 picks the card and footer page on show. Clicking a playable card writes
// "Activity" and starts loading the next scene. ShownPages() counts the visible cards, so a page
// change that leaves the old card up fails as well.
class LevelSelectionTest : public FrontendFixture {
protected:
  LevelSelection& List() { return Get<LevelSelection>("Levels"); }
  bool Playable(int level) { return Get<tq::Button>("UI/Cards/Level" + std::to_string(level)).interactable; }
  int ShownPages() {
    int n = 0;
    for (int i = 0; i < 10; ++i) n += Shown("UI/Cards/Level" + std::to_string(i));
    return n;
  }
};

TEST_F(LevelSelectionTest, LevelsUpToTheUnlockedOneCanBePlayed) {
  struct Case {
    int stored; // -1: key absent
    int lastOpen;
  };
  // A missing key acts like 0, and 10, one past the last card, is held to 9. With 3 stored, cards
  // 0 to 3 can be played and 4 to 9 cannot.
  for (const Case c : {Case{-1, 0}, Case{0, 0}, Case{3, 3}, Case{9, 9}, Case{10, 9}}) {
    SCOPED_TRACE(c.stored);
    tq::PlayerPrefs::DeleteAll();
    if (c.stored >= 0) tq::PlayerPrefs::SetInt("Unlock_level", c.stored);
    Start("LevelSelection");
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(Playable(i), i <= c.lastOpen) << "level " << i;
      Object("UI/Cards/Level" + std::to_string(i)).SetActive(true); // as paging shows it
    }
    // The locks are compared only after a frame has run with all ten cards active.
    Step(1, kDt);
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(Get<LevelCard>("UI/Cards/Level" + std::to_string(i)).Lock->ActiveSelf(), i > c.lastOpen) << i;
    // The log carries the limited value, so a stored 10 gives "Value : 9". The cases 9 and 10
    // therefore write the same line, and without the Clear() below the second would count 2.
    EXPECT_EQ(log.Count("Value : " + std::to_string(c.lastOpen)), 1);
    log.Clear();
  }
}

TEST_F(LevelSelectionTest, TheCardsShowTheGaragesMissionsAndRewards) {
  std::ifstream in(kContent / "scenes/Garage.json");
  const auto garage = nlohmann::json::parse(in);
  std::vector<int> cash;
  // The rewards are collected in the order of the missions under "Activities", so entry i belongs
  // to card i.
  for (const auto& o : garage["objects"])
    if (o["name"] == "Activities")
      for (const auto& mission : o["children"]) cash.push_back(mission["override"]["#Activity"]["Cash"].get<int>());
  // This has to stop the test on a mismatch, because the loop below reads cash[0] to cash[9].
  ASSERT_EQ(cash.size(), 10u);
  Start("LevelSelection");
  for (int i = 0; i < 10; ++i) {
    const std::string card = "UI/Cards/Level" + std::to_string(i);
    EXPECT_EQ(Object(card + "/Details/Amount").GetComponent<tq::Text>()->GetText(), std::to_string(cash[i]) + " $");
    EXPECT_EQ(Object(card + "/Band/Number").GetComponent<tq::Text>()->GetText(), std::to_string(i + 1));
  }
}

TEST_F(LevelSelectionTest, PagingShowsOnePageAndItsFooterAndHidesTheArrowAtEachEnd) {
  Start("LevelSelection");
  EXPECT_FALSE(Shown("UI/Previous")) << "the list opens on page 0";
  EXPECT_TRUE(Shown("UI/Next"));
  for (int page = 1; page <= 9; ++page) {
    Click("UI/Next");
    EXPECT_EQ(List().index, page);
    EXPECT_EQ(ShownPages(), 1);
    EXPECT_TRUE(Shown("UI/Cards/Level" + std::to_string(page)));
    EXPECT_TRUE(Shown("UI/Footer/Page" + std::to_string(page)));
    EXPECT_FALSE(Shown("UI/Footer/Page" + std::to_string(page - 1)));
    EXPECT_TRUE(Shown("UI/Previous"));
    EXPECT_EQ(Shown("UI/Next"), page < 9);
  }
  List().NextBtnF(); // past the end (a key with the arrow hidden): nothing moves
  EXPECT_EQ(List().index, 9);
  for (int page = 8; page >= 0; --page) {
    Click("UI/Previous");
    EXPECT_EQ(List().index, page);
    EXPECT_EQ(ShownPages(), 1);
    EXPECT_TRUE(Shown("UI/Next")) << "the next arrow is back";
    EXPECT_EQ(Shown("UI/Previous"), page > 0);
  }
  // The same at the front: a direct call on page 0 leaves the index at 0 and does not take it to
  // -1.
  List().PreviousBtnF();
  EXPECT_EQ(List().index, 0);
}

TEST_F(LevelSelectionTest, AChosenLevelIsStoredAndTheShopLoadsBehindTheLoadingPanel) {
  tq::PlayerPrefs::SetInt("Unlock_level", 2);
  Start("LevelSelection");
  Click("UI/Next");
  Click("UI/Next");
  Click("UI/Cards/Level2");
  EXPECT_EQ(Pref("Activity"), 2);
  EXPECT_TRUE(Shown("UI/Loading"));
  Step(2, kDt);
  const std::string percent = Get<tq::Text>("UI/Loading/Percent").GetText();
  // Three characters are two digits and the percent sign, as in "05%".
  EXPECT_GE(percent.size(), 3u) << "two digits at least: " << percent;
  ASSERT_TRUE(StepUntil([&] { return RunningSceneName() == "PlayerSelection"; }, 60));
}

TEST_F(LevelSelectionTest, ALockedCardCannotBeChosen) {
  // With no "Unlock_level" stored only card 0 is open, so card 1 is the first locked one.
  Start("LevelSelection");
  Click("UI/Next");
  Click("UI/Cards/Level1");
  EXPECT_EQ(Pref("Activity"), -999);
  EXPECT_FALSE(Shown("UI/Loading"));
}

TEST_F(LevelSelectionTest, EscapeGoesBackToTheMenu) {
  Start("LevelSelection");
  Press(tq::Key::Escape);
  EXPECT_TRUE(Shown("UI/Loading"));
  ASSERT_TRUE(StepUntil([&] { return RunningSceneName() == "Menu"; }, 60));
}

} // namespace
} // namespace game_test
