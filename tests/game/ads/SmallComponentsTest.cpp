/*
 * Checks the small placement components one at a time, in scenes built by hand from named objects
 * instead of the full menu. The components find their partners by name or by place in the
 * hierarchy, so the names, the nesting and the child order in each test are part of its input.
 * Preferences carry their one-shot flags, and a test sets them before the component wakes. Timed
 * behaviour is checked by counting steps of 0.02 s, with one check on each side of the moment
 * where something changes.
 */
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/Resources.h"
#include "engine/io/SceneLoader.h"
#include "engine/services/AnalyticsEventLog.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/ads/AddData.h"
#include "game/ads/AdsScene.h"
#include "game/ads/BigImageController.h"
#include "game/ads/DOYU1.h"
#include "game/ads/GoAwayAtEscapeKey.h"
#include "game/ads/Hbanner.h"
#include "game/ads/HideBanner1.h"
#include "game/ads/LevelAdSet.h"
#include "game/ads/LevelsAdsHandler.h"
#include "game/ads/ScrollViewAdd.h"
#include "game/ads/cu.h"
#include "game/ads/disable_em.h"
#include "game/ads/disapleit.h"
#include "game/analytics/FB_Analytics.h"
#include "tests/game/LevelFixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace game_test {
namespace {

using tq::PlayerPrefs;

class SmallComponentsTest : public LevelFixture {
protected:
  SmallComponentsTest() { tq::Resources::SetContentRoot(TORQWAY_SOURCE_DIR "/content"); }
  // Destroys the objects while the fixture's own parts still exist; the base class is torn down
  // only after this.
  ~SmallComponentsTest() override { world.DestroyAll(); }
  // The child starts as a root of the active scene and is then moved, so it joins at the end of
  // the parent's children. Tests rely on that when they address children by index.
  tq::GameObject& Under(tq::GameObject& parent, const std::string& name) {
    tq::GameObject& child = ActiveScene().CreateObject(name);
    child.GetTransform().SetParent(&parent.GetTransform(), false);
    return child;
  }
};

TEST_F(SmallComponentsTest, TheSettingsAssetNamesTheFlagsTemplate) {
  std::shared_ptr<AddData> data = AddData::Instance();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->Adds, "Adds");
  auto adds = tq::Template::LoadFromContent(data->Adds);
  ASSERT_TRUE(adds);
  EXPECT_EQ(adds.Value()->object["components"][0]["type"], "Adds");

  // The second half feeds in a settings file whose Adds is the number 3 instead of a text. Loading
  // must give null and log the path of the bad field, not return a half-filled object.
  tq::test::TempFolder other;
  std::filesystem::create_directories(other.Path() / "ads");
  std::ofstream(other.Path() / "ads" / "AddsDataSetting.json") << R"({"Adds": 3})";
  tq::Resources::SetContentRoot(other.Path());
  // Without this the asset loaded above could be served again and the bad file would never be
  // read.
  tq::Resources::ClearCache();
  EXPECT_EQ(AddData::Instance(), nullptr);
  EXPECT_TRUE(
      log.Contains(tq::LogLevel::Error, "AddsDataSetting.json: /Adds: expected the name of an object template"));
  // The content root and the cache are shared by the whole process, and the temporary folder goes
  // away with this test, so both are put back for whatever runs next.
  tq::Resources::SetContentRoot(TORQWAY_SOURCE_DIR "/content");
  tq::Resources::ClearCache();
}

TEST_F(SmallComponentsTest, TheMilestoneLevel3IsLoggedFiveSecondsIn) {
  tq::AnalyticsEventLog events(folder.Path(), 1 << 16);
  world.Provide(events);
  NewSceneObject<FB_Analytics>("FB_Analytics");
  NewSceneObject<cu>("cu");
  RunLevel();
  // The log is flushed before each look at the file, so a missing file means that no event was
  // logged, not that one is still buffered. 245 steps are 4.9 s and 10 more make 5.1 s.
  Step(245); // 4.9 s
  events.Flush();
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "events.log"));
  Step(10);
  events.Flush();
  std::ifstream in(folder.Path() / "events.log");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("\"name\":\"level_3\""), std::string::npos) << text.str();
}

TEST_F(SmallComponentsTest, OneShotFlagsOfTheSmallPlacementComponents) {
  PlayerPrefs::SetInt("banner", 0);
  PlayerPrefs::SetInt("refresh", 0);
  // Carries the name an instantiated Ban template would have, because the components look for the
  // overlay by that name.
  tq::GameObject& ban = NewScene("Menu").CreateObject("Ban(Clone)");
  ban.AddComponent<tq::RectTransform>();
  ban.AddComponent<tq::Canvas>();
  RunLevel();
  Under(ban, "Banner").SetActive(false);
  tq::GameObject& second = Under(ban, "Second");
  second.SetActive(false);
  tq::GameObject& big = ActiveScene().CreateObject("Big Image AppItem");
  big.AddComponent<GoAwayAtEscapeKey>();
  tq::GameObject& one = ActiveScene().CreateObject("1");
  PlayerPrefs::SetInt("banner", 1);
  one.AddComponent<HideBanner1>();
  // The default of -1 tells a stored 0 from a key that was never written. Hbannerr and the Hbanner
  // key below are two separate preferences.
  EXPECT_EQ(PlayerPrefs::GetInt("Hbannerr", -1), 0);
  ActiveScene().CreateObject("HidesIt").AddComponent<Hbanner>();
  EXPECT_EQ(PlayerPrefs::GetInt("Hbanner"), 1);
  EXPECT_EQ(LogCount("HidesIt"), 1);
  // Back to 0 before the step, to check that the step shows the second element and leaves Hbannerr
  // at 0. Only the later step with banner 1 raises it to 1.
  PlayerPrefs::SetInt("banner", 0);
  Step();
  EXPECT_TRUE(second.ActiveSelf()) << "banner 0: the second element shows once";
  EXPECT_EQ(PlayerPrefs::GetInt("refresh"), 1);
  EXPECT_FALSE(big.ActiveSelf());
  EXPECT_EQ(PlayerPrefs::GetInt("Hbannerr"), 0) << "only while a banner is used";
  PlayerPrefs::SetInt("banner", 1);
  Step();
  EXPECT_EQ(PlayerPrefs::GetInt("Hbannerr"), 1);
}

TEST_F(SmallComponentsTest, TheFirstScreenPushesTheOverlayBehindOnceThenClosesItsPanel) {
  for (const int flag : {0, 1}) {
    PlayerPrefs::SetInt("disapleit", flag);
    NewScene("Menu");
    RunLevel();
    tq::GameObject& ban = ActiveScene().CreateObject("Ban(Clone)");
    ban.AddComponent<tq::RectTransform>();
    tq::Canvas& canvas = ban.AddComponent<tq::Canvas>();
    canvas.SetSortingOrder(5);
    tq::GameObject& panel = ActiveScene().CreateObject("Panel");
    // The nesting is Panel, A, B, Item. Going up three parents from the item reaches the panel,
    // which is the object that has to close.
    tq::GameObject& item = Under(Under(Under(panel, "A"), "B"), "Item");
    item.AddComponent<disapleit>();
    Step();
    // With the flag at 0 the order goes from 5 to -10 in the first step and to 2 about a second
    // later. With the flag at 1 the component does nothing, so 5 stays and the panel remains open.
    EXPECT_EQ(canvas.sortingOrder, flag == 0 ? -10 : 5) << flag;
    EXPECT_EQ(PlayerPrefs::GetInt("disapleit"), 1);
    Step(55); // 1.1 s
    EXPECT_EQ(canvas.sortingOrder, flag == 0 ? 2 : 5) << flag;
    EXPECT_EQ(panel.ActiveSelf(), flag != 0) << "three levels above the item";
    world.DestroyAll();
  }
}

TEST_F(SmallComponentsTest, ALevelListTileJoinsTheListOnceAnAppItemIsThere) {
  NewScene("LevelSelection");
  RunLevel();
  tq::GameObject& view = ActiveScene().CreateObject("Scroll View");
  view.AddComponent<tq::RectTransform>();
  tq::ScrollRect& scroll = view.AddComponent<tq::ScrollRect>();
  tq::GameObject& list = Under(view, "Content");
  scroll.content = list.AddComponent<tq::RectTransform>();
  Under(list, "Level 1");
  tq::GameObject& tile = ActiveScene().CreateObject("Tile");
  // Kept inactive until both components are attached, so they wake together with the tile already
  // in its place between Level 1 and Level 2.
  tile.SetActive(false);
  tile.GetTransform().SetParent(&list.GetTransform(), false);
  Under(list, "Level 2");
  ScrollViewAdd& watcher = Under(tile, "Holder").AddComponent<ScrollViewAdd>();
  tile.AddComponent<LevelsAdsHandler>();
  tile.SetActive(true);
  EXPECT_EQ(PlayerPrefs::GetInt("IHBR", -1), 0);
  EXPECT_NE(world.Find("AdLoad(Clone)"), nullptr);
  EXPECT_EQ(tile.Parent(), nullptr) << "out of the list while it has nothing to show";
  Step(3);
  EXPECT_FALSE(watcher.AdLoaded);
  // Stands for an app item that has arrived but is still hidden. The watcher has to notice it,
  // switch it on and let the tile return to the list.
  Under(watcher.GetGameObject(), "Scroll View AppItem(Clone)").SetActive(false);
  Step(3);
  EXPECT_TRUE(watcher.AdLoaded);
  EXPECT_TRUE(watcher.GetGameObject().Children()[0]->ActiveSelf());
  ASSERT_EQ(tile.Parent(), &list);
  // Index 1 is the old place between the two levels. A tile simply appended to the list would be
  // at 2.
  EXPECT_EQ(tile.GetTransform().SiblingIndex(), 1);
}

TEST_F(SmallComponentsTest, TheCompletionItemOnceShownAlwaysShows) {
  RunLevel();
  tq::GameObject& complete = ActiveScene().CreateObject("IH_Complete");
  for (int i = 0; i < 4; ++i) Under(complete, "Child" + std::to_string(i)).SetActive(false);
  tq::GameObject& screen = ActiveScene().CreateObject("CompleteScreen");
  screen.SetActive(false);
  BigImageController& controller = screen.AddComponent<BigImageController>();
  int shown = 0;
  // Stops at the first opening that shows the item. With a chance of one in three, 60 misses in a
  // row have a probability of (2/3)^60, about 3 in 100 billion, so the random draw does not make
  // the test unreliable.
  for (int i = 0; i < 60 && shown == 0; ++i) {
    screen.SetActive(true);
    shown += complete.Children()[1]->ActiveSelf();
    screen.SetActive(false);
  }
  ASSERT_EQ(shown, 1) << "one in three: shown within 60 openings";
  // If each opening were still drawn at one in three, ten hits in a row would come up about once
  // in 59,000 runs, so passing here means that the choice is being kept.
  for (int i = 0; i < 10; ++i) {
    screen.SetActive(true);
    EXPECT_EQ(controller.mine, 1);
    screen.SetActive(false);
  }
  EXPECT_TRUE(complete.Children()[3]->ActiveSelf());
}

TEST_F(SmallComponentsTest, TilesGoInAFamilyBuildAndShowTheirItemByName) {
  for (const int family : {0, 1}) {
    PlayerPrefs::SetInt("IsFamily", family);
    NewScene("LevelSelection");
    RunLevel();
    tq::GameObject& tile = ActiveScene().CreateObject("ScrollView icon");
    tile.SetActive(false);
    // All children start hidden, so the third one being active later can only come from the
    // component, which picks it for a tile of this name.
    for (int i = 0; i < 3; ++i) Under(tile, "Child" + std::to_string(i)).SetActive(false);
    tile.AddComponent<DOYU1>();
    tq::GameObject& placeholder = ActiveScene().CreateObject("Placeholder");
    placeholder.AddComponent<disable_em>();
    tile.SetActive(true);
    if (family == 0) {
      Step(2);
      EXPECT_TRUE(tile.Children()[2]->ActiveSelf());
    } else {
      Step(2);
      // Looked up by name, because the tile reference must not be used once the object is
      // destroyed.
      EXPECT_EQ(world.Find("ScrollView icon"), nullptr) << "no in-house tiles in a family build";
    }
    EXPECT_FALSE(placeholder.ActiveSelf());
    world.DestroyAll();
  }
}

} // namespace
} // namespace game_test
