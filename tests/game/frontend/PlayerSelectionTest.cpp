// The character shop: the fresh-installation grant, buying and selecting, the watch-video
// coins, paging with the arrows and the cameras, and the way on to the level.

#include "game/frontend/PlayerSelection.h"

#include "engine/render/Camera.h"
#include "tests/game/frontend/FrontendFixture.h"

namespace game_test {
namespace {

// Opens the character shop with a chosen balance, then buys, selects and pages through it. All
// lasting state is in the preferences: "coins", an ownership key for each character that is 1 when
// owned, and "PlayerBought" with the index of the selected one. StartWith() writes the balance and
// the ownership of character 0 before the scene starts, so the first grant stays out of the way,
// and tests that need another ownership value write it before that call. ActiveCameras() counts
// over all five stations to catch two cameras being on together.
class PlayerSelectionTest : public FrontendFixture {
protected:
  PlayerSelection& Shop() { return Get<PlayerSelection>("Shop"); }
  std::string Text(std::string_view path) { return Get<tq::Text>(path).GetText(); }
  void StartWith(int coins) {
    tq::PlayerPrefs::SetInt("coins", coins);
    tq::PlayerPrefs::SetInt("Player0", 1);
    Start("PlayerSelection");
  }
  int ActiveCameras() {
    int n = 0;
    for (int i = 0; i < 5; ++i) n += Shown("Stations/Station" + std::to_string(i) + "/Camera");
    return n;
  }
};

TEST_F(PlayerSelectionTest, AFreshInstallationGetsFiveHundredCoinsAndCharacterZero) {
  // Nothing is stored before this start, which is what makes it a fresh installation. The other
  // tests go through StartWith().
  Start("PlayerSelection");
  EXPECT_EQ(Pref("coins"), 500);
  EXPECT_EQ(Pref("Player0"), 1);
  EXPECT_EQ(Text("UI/Balance/Amount"), "500 $");
  EXPECT_EQ(Text("UI/Offer/Price"), "Owned");
  EXPECT_TRUE(Shown("UI/Offer/Select"));
  EXPECT_FALSE(Shown("UI/Offer/Buy"));
  EXPECT_FALSE(Shown("UI/Previous"));
  EXPECT_EQ(ActiveCameras(), 1);
  EXPECT_EQ(log.Count("Screen: Character Selection"), 1);
  Click("UI/Next");
  EXPECT_EQ(Text("UI/Offer/Price"), std::to_string(Shop().Price[1]) + " $");
  EXPECT_TRUE(Shown("UI/Offer/Buy"));
  EXPECT_FALSE(Shown("UI/Offer/Select"));
}

TEST_F(PlayerSelectionTest, AnExistingBalanceIsNotToppedUp) {
  // A stored balance of 0 is not a missing one: a player who has spent everything does not get the
  // 500 coins again.
  StartWith(0);
  EXPECT_EQ(Pref("coins"), 0);
  EXPECT_EQ(Text("UI/Balance/Amount"), "0 $");
}

TEST_F(PlayerSelectionTest, BuyingAtExactlyTheBalanceLeavesNothing) {
  StartWith(800);
  // The amounts in this test rest on this price: 800 - 800 leaves 0, and the next test starts one
  // coin short with 799.
  ASSERT_EQ(Shop().Price[1], 800);
  Click("UI/Next");
  Click("UI/Offer/Buy");
  EXPECT_EQ(Pref("coins"), 0);
  EXPECT_EQ(Pref("Player1"), 1);
  // Buying also selects: the index is stored without a click on Select.
  EXPECT_EQ(Pref("PlayerBought"), 1);
  EXPECT_EQ(Text("UI/Balance/Amount"), "0 $");
  EXPECT_EQ(Text("UI/Offer/Price"), "800 $") << "the price stays shown";
  EXPECT_TRUE(Shown("UI/Offer/Select"));
  EXPECT_FALSE(Shown("UI/Offer/Buy"));
  EXPECT_FALSE(Shown("UI/NotEnoughCash"));
}

TEST_F(PlayerSelectionTest, TooFewCoinsShowThePanelAndChangeNothing) {
  StartWith(799);
  Click("UI/Next");
  Click("UI/Offer/Buy");
  EXPECT_TRUE(Shown("UI/NotEnoughCash"));
  EXPECT_EQ(Pref("coins"), 799);
  EXPECT_EQ(Pref("Player1"), -999);
  EXPECT_EQ(Pref("PlayerBought"), -999);
  EXPECT_TRUE(Shown("UI/Offer/Buy"));
  Press(tq::Key::Escape);
  EXPECT_FALSE(Shown("UI/NotEnoughCash")) << "Escape closes the panel, not the shop";
  EXPECT_EQ(RunningSceneName(), "PlayerSelection");
}

TEST_F(PlayerSelectionTest, BuyingAnOwnedCharacterOnlySelectsIt) {
  tq::PlayerPrefs::SetInt("Player2", 1);
  StartWith(100);
  Click("UI/Next");
  Click("UI/Next");
  // An owned character shows Select in place of Buy, so the method is called directly. It takes no
  // coins and stores index 2 as the selection.
  Shop().BuyBtnF();
  EXPECT_EQ(Pref("coins"), 100);
  EXPECT_EQ(Pref("PlayerBought"), 2);
}

TEST_F(PlayerSelectionTest, AnOwnershipValueTheGameNeverWritesBuysNothing) {
  // 5 is neither "owned" nor a missing key. The 5000 coins are well above the price of 800, so a
  // lack of money cannot be what stops the purchase.
  tq::PlayerPrefs::SetInt("Player1", 5);
  StartWith(5000);
  Click("UI/Next");
  Shop().BuyBtnF();
  EXPECT_EQ(Pref("coins"), 5000);
  EXPECT_EQ(Pref("PlayerBought"), -999);
}

TEST_F(PlayerSelectionTest, TheVideoButtonDoublesTheBalance) {
  // The balance is doubled, not raised by a fixed sum: 300 becomes 600, and 0 stays 0.
  for (const auto& [before, after] : {std::pair{300, 600}, std::pair{0, 0}}) {
    SCOPED_TRACE(before);
    StartWith(before);
    Click("UI/Offer/Video");
    EXPECT_EQ(Pref("coins"), after);
    EXPECT_EQ(Text("UI/Balance/Amount"), std::to_string(after) + " $");
  }
}

TEST_F(PlayerSelectionTest, PagingMovesTheCameraAndTheArrowsHideAtBothEnds) {
  StartWith(500);
  // Four clicks lead from character 0 to 4, the last of five. After each one exactly one camera
  // and one name may be active.
  for (int i = 1; i <= 4; ++i) {
    Click("UI/Next");
    EXPECT_EQ(Shop().Index, i);
    EXPECT_TRUE(Shown("Stations/Station" + std::to_string(i) + "/Camera"));
    EXPECT_EQ(ActiveCameras(), 1);
    EXPECT_TRUE(Shown("UI/Previous"));
    int names = 0;
    for (const auto& name : Shop().Names) names += name->ActiveSelf();
    EXPECT_EQ(names, 1);
    EXPECT_TRUE(Shop().Names[static_cast<size_t>(i)]->ActiveSelf()) << "the name of the one shown";
  }
  EXPECT_FALSE(Shown("UI/Next"));
  Shop().NextBtnF(); // past the end: nothing moves
  EXPECT_EQ(Shop().Index, 4);
  Click("UI/Previous");
  EXPECT_EQ(Shop().Index, 3);
  EXPECT_TRUE(Shown("UI/Next")) << "back from the last one shows the next arrow again";
  for (int i = 0; i < 3; ++i) Click("UI/Previous");
  EXPECT_EQ(Shop().Index, 0);
  EXPECT_FALSE(Shown("UI/Previous"));
  // Paging hides no character: all five stay shown, and only the camera and the name change.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Shown("Players/" + Object("Players").Children()[i]->Name())) << i;
}

TEST_F(PlayerSelectionTest, SelectStoresTheCharacterAndLoadsTheLevel) {
  // Character 1 has to be owned before the start, or its page would offer Buy and not Select.
  tq::PlayerPrefs::SetInt("Player1", 1);
  StartWith(500);
  Click("UI/Next");
  Click("UI/Offer/Select");
  EXPECT_EQ(Pref("PlayerBought"), 1);
  EXPECT_TRUE(Shown("UI/Loading"));
  ASSERT_TRUE(StepUntil([&] { return RunningSceneName() == "Garage"; }, 120));
}

TEST_F(PlayerSelectionTest, BackReturnsToTheLevelList) {
  StartWith(500);
  // No panel is open here, so Escape leaves the shop, whereas with the panel for too few coins
  // open it closes only that.
  Press(tq::Key::Escape);
  ASSERT_TRUE(StepUntil([&] { return RunningSceneName() == "LevelSelection"; }, 60));
}

} // namespace
} // namespace game_test
