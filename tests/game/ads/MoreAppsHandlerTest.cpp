/*
 * Drives the more-apps page end to end against a loopback HTTP server, a data folder and a fake
 * Android bridge: the descriptor is downloaded and weighed against the cached one, an app is
 * picked, its icon fetched, and a tap opens the store. A test serves its descriptor before
 * StartPage, because the page downloads as it starts, then steps until the list or the requests
 * settle. Results are read from the cached files, the log, the list, the opened links and the
 * analytics hits. Tests that loop over cases destroy the world after each row, but files,
 * preferences and the log carry over unless a row resets them.
 */
#include "game/ads/MoreAppsHandler.h"

#include "engine/core/Time.h"
#include "engine/io/DataFolder.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/Resources.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlatformBridge.h"
#include "engine/platform/Screen.h"
#include "engine/render/Image.h"
#include "engine/services/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiImage.h"
#include "game/ads/BundleIdList.h"
#include "game/ads/MoreAppsScrollController.h"
#include "game/ads/Utilswl.h"
#include "game/analytics/GoogleAnalytics_Amazon.h"
#include "game/analytics/GoogleAnalytics_Android.h"
#include "tests/game/LevelFixture.h"
#include "tests/support/LoopbackHttpServer.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

namespace game_test {
namespace {

using tq::PlayerPrefs;
using tq::test::HttpReply;

// Answers the installed-app test as an Android device with `installed` on it would.
class FakeAndroid final : public tq::PlatformBridge {
public:
  std::set<std::string> installed;
  // Gives the same activity handle whatever class and field are asked for.
  tq::Result<tq::PlatformObject> GetStatic(const std::string&, const std::string&) override {
    return tq::PlatformObject{"Activity", 1};
  }
  // Anything but getPackageManager is taken as the query for a package's launch intent, with the
  // package id as first argument. An installed id gets handle 3, any other gets 0, which plays the
  // null object: with only game0 installed, game0 gives 3 and game1 gives 0.
  tq::Result<tq::PlatformObject> Call(const tq::PlatformObject&, const std::string& method,
                                      const std::vector<std::string>& arguments) override {
    if (method == "getPackageManager") return tq::PlatformObject{"PackageManager", 2};
    return tq::PlatformObject{"Intent", installed.contains(arguments.at(0)) ? 3u : 0u};
  }
};

// A one-colour image as file bytes. Tests call it again with the same size to get the bytes they
// expect on disk.
std::string PngBytes(int width, int height) {
  tq::Image image(width, height, {200, 40, 40, 255});
  auto bytes = image.EncodePng("test icon");
  return std::string(bytes.Value().begin(), bytes.Value().end());
}

// Reads in binary so that comparisons are byte for byte. A missing file gives an empty string, not
// a failure.
std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class MoreAppsHandlerTest : public LevelFixture {
protected:
  // The settings point at the server's own address, and everything is provided before the world is
  // entered. The launcher records each link and reports success, so a tap opens no browser.
  MoreAppsHandlerTest() {
    tq::Resources::SetContentRoot(TORQWAY_SOURCE_DIR "/content");
    tq::DataFolder::SetCurrent(folder.Path());
    settings.Override("MoreAppsUrl", server.Url("/moreapps.json"));
    settings.Override("AnalyticsEndpoint", server.Url(""));
    world.Provide(settings);
    world.AddSystem(net, tq::SystemRank::Net);
    world.Provide<tq::PlatformBridge>(android);
    world.Enter();
    for (int i = 0; i < 3; ++i) server.Route("/icon" + std::to_string(i) + ".png", {200, "OK", {}, PngBytes(64, 64)});
    server.Route("/collect", {200, "OK", {}, ""});
    tq::Application::SetUrlLauncher([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  ~MoreAppsHandlerTest() override {
    // The launcher is set through a static call and captures `this`, so it must not outlive the
    // fixture.
    tq::Application::SetUrlLauncher({});
    world.DestroyAll();
    // `world` belongs to the base class and outlives `net`, so the system is taken out before it
    // is destroyed.
    world.RemoveSystem(net);
  }

  // Builds a descriptor whose ids end in the app's index, which lets a test work back from a shown
  // id to its icon and title. Only three icon routes exist, so `apps` goes up to 3. The "Extra"
  // key checks that unknown keys are accepted.
  std::string Descriptor(int version, int apps) const {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < apps; ++i)
      list.push_back({{"AppTitle", "Game " + std::to_string(i)},
                      {"IconUrl", server.Url("/icon" + std::to_string(i) + ".png")},
                      {"Id", "com.torqway.game" + std::to_string(i)}});
    return nlohmann::json{{"Version", version}, {"AppsList-Android", list}, {"Extra", true}}.dump();
  }
  void Serve(const std::string& descriptor) { server.Route("/moreapps.json", {200, "OK", {}, descriptor}); }
  // The page with its list and its shown-apps record, and both store senders.
  MoreAppsHandler& StartPage(bool logOn = true) {
    // The object's name is the prefix of the page's log lines that the tests count, so renaming it
    // breaks those checks.
    tq::GameObject& root = NewScene("LevelSelection").CreateObject("MoreAppsPage");
    page = &root.AddComponent<MoreAppsHandler>();
    // Flag and item template are set before RunLevel, so they are in place when the page starts.
    page->logOn = logOn;
    list = &root.AddComponent<MoreAppsScrollController>();
    list->ItemTemplate = tq::AssetRef<tq::Template>{"MoreAppsItem", tq::Resources::Load<tq::Template>("MoreAppsItem")};
    shown = &root.AddComponent<BundleIdList>();
    NewSceneObject<GoogleAnalytics_Amazon>("Amazon");
    NewSceneObject<GoogleAnalytics_Android>("Android");
    RunLevel();
    return *page;
  }
  // Returns whether the condition came true, so callers can assert on it. The sleep gives the
  // server real time to answer, which stepping frames alone would not; the default limit is thus
  // at least 3 s.
  bool StepUntil(const std::function<bool()>& done, int frames = 3000) {
    for (int i = 0; i < frames && !done(); ++i) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  // Lets every request finish and the list settle.
  void Settle() {
    Step(2); // the page's start step starts its download
    // Both counts matter: between two downloads nothing is in flight, yet a routine may still be
    // about to ask for the icon.
    StepUntil([&] { return net.InFlight() == 0 && world.RoutineCount() == 0; });
    Step(3);
  }
  // Only analytics requests, in the order received; descriptor and icon downloads are left out.
  std::vector<std::string> Hits() const {
    std::vector<std::string> hits;
    for (const auto& r : server.Received())
      if (r.starts_with("/collect")) hits.push_back(r);
    return hits;
  }
  // Counts the objects really in the scene, as a check on the list's own ItemCount.
  int Items() const { return static_cast<int>(list->GetGameObject().Children().size()); }

  tq::test::LoopbackHttpServer server;
  tq::Settings settings;
  tq::WebRequestSystem net;
  FakeAndroid android;
  std::vector<std::string> opened;
  // These three point into the scene of the latest StartPage and must not be used after DestroyAll
  // until the next one.
  MoreAppsHandler* page = nullptr;
  MoreAppsScrollController* list = nullptr;
  BundleIdList* shown = nullptr;
};

TEST_F(MoreAppsHandlerTest, AFirstDownloadIsCachedAndShowsOneAppWithItsIcon) {
  const std::string descriptor = Descriptor(1, 3);
  Serve(descriptor);
  StartPage();
  ASSERT_TRUE(StepUntil([&] { return list->ItemCount() == 1; }));
  Settle();
  EXPECT_EQ(LogCount("MoreAppsPage: Descriptor downloaded"), 1);
  EXPECT_EQ(LogCount("MoreAppsPage: First time file load"), 1);
  EXPECT_EQ(Slurp(folder.Path() / "Quill88_MoreApps.json"), descriptor) << "byte for byte";
  ASSERT_EQ(shown->urls.size(), 1u);
  // Which of the three apps is shown is not fixed, so the index comes from the id's last
  // character: "com.torqway.game2" gives '2' - '0' = 2. Icon file and title are then checked for
  // that index.
  const int index = shown->urls[0].back() - '0';
  EXPECT_EQ(Slurp(Utilswl::GetImagePath(index)), PngBytes(64, 64));
  EXPECT_EQ(Items(), 1);
  auto* image = list->GetGameObject().Children()[0]->GetComponent<tq::UiImage>();
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->sprite.Get(), nullptr);
  EXPECT_EQ(image->sprite.Get()->Width(), 64);
  const auto hits = Hits();
  ASSERT_EQ(hits.size(), 1u) << "the shown app's title, through the Google Play sender";
  // The space in the title travels as a plus sign, so "Game 2" is looked for as "Game+2".
  EXPECT_NE(hits[0].find("&cd=Game+" + std::to_string(index) + "&"), std::string::npos) << hits[0];
}

// The cached descriptor has version 5. Version 1 replaces it although it is lower, while 0 and -2
// are refused; with no cache even 0 is taken. A refusal leaves the cached file as it was and shows
// no app.
TEST_F(MoreAppsHandlerTest, VersionRulesDecideWhetherACachedDescriptorIsReplaced) {
  struct Case {
    bool cached;
    int version;
    bool accepted;
  };
  for (const Case c : {Case{true, 0, false}, Case{true, -2, false}, Case{false, 0, true}, Case{true, 1, true}}) {
    log.Clear();
    // An accepted row leaves its descriptor behind, which would turn the row without a cache into
    // one with it.
    std::filesystem::remove_all(folder.Path() / "Quill88_MoreApps.json");
    if (c.cached) {
      // The temporary streams close at the end of each statement, so both files are complete
      // before the page reads them.
      std::ofstream(folder.Path() / "Quill88_MoreApps.json") << Descriptor(5, 1);
      std::ofstream(Utilswl::GetImagePath(0)) << "old icon";
    }
    Serve(Descriptor(c.version, 1));
    StartPage();
    Settle();
    const std::string which = "cached " + std::to_string(c.cached) + " version " + std::to_string(c.version);
    EXPECT_EQ(list->ItemCount(), c.accepted ? 1 : 0) << which;
    EXPECT_EQ(page->_currentDesc.has_value(), c.accepted) << which;
    EXPECT_EQ(LogCount("MoreAppsPage: Downloaded version is not new."), c.accepted ? 0 : 1) << which;
    EXPECT_EQ(Slurp(folder.Path() / "Quill88_MoreApps.json"), c.accepted ? Descriptor(c.version, 1) : Descriptor(5, 1))
        << which;
    if (c.cached && c.accepted) {
      // The icon cached earlier must be fetched again along with a new descriptor, not reused.
      EXPECT_EQ(Slurp(Utilswl::GetImagePath(0)), PngBytes(64, 64)) << which;
    }
    world.DestroyAll();
  }
}

// The cached text breaks off in the middle of a key. Version 0 is what makes the case sharp: it
// would be refused next to a readable cache, so its acceptance shows that the damaged file no
// longer counts as one.
TEST_F(MoreAppsHandlerTest, ADamagedCacheIsSetAsideAndTheDownloadTakenAsTheFirst) {
  std::ofstream(folder.Path() / "Quill88_MoreApps.json") << "{\"Version\": 3, \"AppsList-And";
  Serve(Descriptor(0, 2));
  StartPage();
  ASSERT_TRUE(StepUntil([&] { return list->ItemCount() == 1; }));
  EXPECT_TRUE(log.Contains(tq::LogLevel::Warning, "is damaged; set aside as"));
  EXPECT_EQ(LogCount("MoreAppsPage: First time file load"), 1);
  EXPECT_EQ(Slurp(folder.Path() / "Quill88_MoreApps.json"), Descriptor(0, 2));
  int aside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    aside += entry.path().filename().string().starts_with("Quill88_MoreApps.json.damaged-");
  EXPECT_EQ(aside, 1) << "kept, not lost";
}

// An empty list is still a valid descriptor: it is accepted, but no app is picked, no item built
// and no title hit sent.
TEST_F(MoreAppsHandlerTest, AnEmptyAppListShowsNothing) {
  Serve(Descriptor(1, 0));
  StartPage();
  Settle();
  EXPECT_TRUE(page->_currentDesc.has_value());
  EXPECT_EQ(list->ItemCount(), 0);
  EXPECT_EQ(Items(), 0);
  EXPECT_TRUE(Hits().empty());
}

// With a single app there is no other to turn to, so being installed must not leave the page
// empty.
TEST_F(MoreAppsHandlerTest, TheOnlyAppIsShownEvenWhenInstalled) {
  android.installed = {"com.torqway.game0"};
  Serve(Descriptor(1, 1));
  StartPage();
  ASSERT_TRUE(StepUntil([&] { return list->ItemCount() == 1; }));
  EXPECT_EQ(shown->urls, std::vector<std::string>{"com.torqway.game0"});
  EXPECT_TRUE(log.Contains(" ********LaunchOtherApp com.torqway.game0"));
}

// Only game2 is left to offer, so the result is known in advance. The installed apps passed over
// on the way must leave no entry in either record.
TEST_F(MoreAppsHandlerTest, TheTriangularSearchOverThreeAppsEndsOnTheOneNotInstalled) {
  android.installed = {"com.torqway.game0", "com.torqway.game1"};
  Serve(Descriptor(1, 3));
  StartPage();
  ASSERT_TRUE(StepUntil([&] { return list->ItemCount() == 1; }));
  EXPECT_EQ(shown->urls, std::vector<std::string>{"com.torqway.game2"});
  EXPECT_EQ(shown->onlyOnDisplay, std::vector<std::string>{"com.torqway.game2"});
  EXPECT_EQ(LogCount("Finalized 2 com.torqway.game2"), 1);
  EXPECT_EQ(LogCount("count 3"), 1);
}

TEST_F(MoreAppsHandlerTest, ATapOpensTheStorePageAndShowsTheNextApp) {
  struct Case {
    int amazon;
    std::string link;
    std::size_t hits; // after the title hit of the first app
  };
  const Case cases[] = {{1, "amzn://apps/android?p=com.torqway.game0", 1},
                        {0, "https://play.google.com/store/apps/details?id=com.torqway.game0", 2}};
  for (const Case& c : cases) {
    PlayerPrefs::SetInt("AmazonAds", c.amazon);
    Serve(Descriptor(1, 1));
    StartPage();
    ASSERT_TRUE(StepUntil([&] { return list->ItemCount() == 1; }));
    // Lets the first app's title hit arrive, so that `before` already includes it and only later
    // hits are counted.
    Settle();
    const std::size_t before = Hits().size();
    opened.clear();
    list->GetGameObject().Children()[0]->GetComponent<tq::Button>()->onClick.Invoke();
    // Checked without stepping a frame: the link has to be opened within the click itself.
    EXPECT_EQ(opened, std::vector<std::string>{c.link}) << "AmazonAds " << c.amazon;
    EXPECT_EQ(page->link, c.link);
    EXPECT_TRUE(shown->onlyOnDisplay.empty() || shown->onlyOnDisplay.back() == "com.torqway.game0");
    Settle();
    const auto hits = Hits();
    // the tap's hits, then the next app's title hit
    ASSERT_EQ(hits.size(), before + c.hits + 1) << "AmazonAds " << c.amazon;
    std::multiset<std::string> titles;
    // Cuts off everything before the title so that whole endings can be compared. The order of
    // arrival does not matter, and a multiset still notices a duplicate.
    for (std::size_t i = before; i < hits.size(); ++i) titles.insert(hits[i].substr(hits[i].find("&cd=")));
    EXPECT_EQ(titles.count("&cd=com.torqway.game0&qt=2500&z=185"), 1u);
    if (c.amazon == 0) {
      EXPECT_EQ(titles.count("&cd=MoreAppsPage&qt=2500&z=185"), 1u) << "the page's root object";
    }
    world.DestroyAll();
  }
}

TEST_F(MoreAppsHandlerTest, ADownloadedIdCannotChangeTheStoreLinksAddress) {
  Serve(nlohmann::json{{"Version", 1},
                       {"AppsList-Android",
                        {{{"AppTitle", "Odd"}, {"IconUrl", server.Url("/icon0.png")}, {"Id", "x&id=evil.example/#"}}}}}
            .dump());
  StartPage();
  ASSERT_TRUE(StepUntil([&] { return list->ItemCount() == 1; }));
  list->GetGameObject().Children()[0]->GetComponent<tq::Button>()->onClick.Invoke();
  // The id must stay one query value: & becomes %26, = becomes %3d, / becomes %2f and # becomes
  // %23. Left as they are, & would start a second parameter and # would cut off the rest.
  EXPECT_EQ(opened,
            std::vector<std::string>{"https://play.google.com/store/apps/details?id=x%26id%3devil.example%2f%23"});
}

TEST_F(MoreAppsHandlerTest, TimeCheckDecidesTheTimeScaleATapLeaves) {
  struct Case {
    bool timeCheck;
    float scaleBefore;
    float scaleAfter;
    bool timeCheckAfter;
  };
  // With timeCheck off, a nearly stopped 0.001 is raised to 0.01 and a normal 1.0 is left alone.
  // With it on, the tap leaves 0.01 from either start and clears the flag.
  const Case cases[] = {{false, 0.001f, 0.01f, false},
                        {false, 1.0f, 1.0f, false},
                        {true, 1.0f, 0.01f, false},
                        {true, 0.001f, 0.01f, false}};
  for (const Case& c : cases) {
    Serve(Descriptor(1, 1));
    StartPage();
    ASSERT_TRUE(StepUntil([&] { return list->ItemCount() == 1; }));
    page->timeCheck = c.timeCheck;
    // Set only once the item is there, so that loading the page runs at normal speed.
    tq::Time::SetTimeScale(c.scaleBefore);
    list->GetGameObject().Children()[0]->GetComponent<tq::Button>()->onClick.Invoke();
    EXPECT_FLOAT_EQ(tq::Time::TimeScale(), c.scaleAfter) << "timeCheck " << c.timeCheck << " at " << c.scaleBefore;
    EXPECT_EQ(page->timeCheck, c.timeCheckAfter);
    // The scale is global and would otherwise carry over into the next row and later tests.
    tq::Time::SetTimeScale(1.0f);
    world.DestroyAll();
  }
}

TEST_F(MoreAppsHandlerTest, ANetworkErrorIsLoggedAndNothingShown) {
  // Nothing listens on this port, so the connection itself fails and no HTTP reply arrives.
  settings.Override("MoreAppsUrl", "http://127.0.0.1:" + std::to_string(tq::test::LoopbackHttpServer::ClosedPort()) +
                                       "/moreapps.json");
  StartPage();
  Settle();
  EXPECT_TRUE(log.Contains(tq::LogLevel::Error, "MoreAppsPage: WWW error: "));
  EXPECT_EQ(list->ItemCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Quill88_MoreApps.json"));
}

TEST_F(MoreAppsHandlerTest, AnUnparseableDescriptorChangesNothing) {
  // Each body breaks one expectation: the syntax, a missing list, a wrong type for the version or
  // the title, or a version that is no int. The last is 2 to the power 32, which cut to 32 bits
  // would be 0, a version accepted when there is no cache.
  for (const std::string body :
       {"not json", "{\"Version\": 1}", "{\"Version\": \"x\", \"AppsList-Android\": []}",
        "{\"Version\": 1, \"AppsList-Android\": [{\"AppTitle\": 3}]}",
        // Found by fuzzing: numbers no int holds, and fractions.
        "{\"Version\": 2.2e64, \"AppsList-Android\": []}", "{\"Version\": 1.5, \"AppsList-Android\": []}",
        "{\"Version\": 4294967296, \"AppsList-Android\": []}"}) {
    log.Clear();
    Serve(body);
    StartPage();
    Settle();
    // The parser and the page each report the failure, once per body; the log is cleared for every
    // row to keep the counts apart.
    EXPECT_EQ(LogCount("MoreAppsPage: Json parse error"), 1) << body;
    EXPECT_EQ(LogCount("MoreAppsPage: Error parsing downloaded descriptor file"), 1) << body;
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Quill88_MoreApps.json")) << body;
    world.DestroyAll();
  }
}

// One body is no PNG, one is a single pixel over the side limit and one is ten bytes over the size
// limit. In each case nothing is written to disk and the item appears without a sprite.
TEST_F(MoreAppsHandlerTest, ABadOrHugeIconIsRefusedAndTheAppStillShown) {
  for (const auto& [name, body] : std::vector<std::pair<std::string, std::string>>{
           {"not a png", "<html>nope</html>"},
           {"too wide", PngBytes(Utilswl::kMaxIconSide + 1, 4)},
           {"too many bytes", std::string(Utilswl::kMaxIconBytes + 10, 'x')}}) {
    log.Clear();
    // Replaces the fixture's good icon. The descriptor lists one app, so this is the icon that
    // gets requested.
    server.Route("/icon0.png", {200, "OK", {}, body});
    Serve(Descriptor(1, 1));
    StartPage();
    ASSERT_TRUE(StepUntil([&] { return list->ItemCount() == 1; })) << name;
    EXPECT_EQ(LogCount("MoreAppsPage: Failded to load image"), 1) << name;
    EXPECT_FALSE(std::filesystem::exists(Utilswl::GetImagePath(0))) << name;
    EXPECT_EQ(list->GetGameObject().Children()[0]->GetComponent<tq::UiImage>()->sprite.Get(), nullptr) << name;
    world.DestroyAll();
  }
}

TEST(UtilswlTest, IconChecksHappenBeforeDecoding) {
  // The span has length 0, so the check must refuse it without reading a signature.
  EXPECT_TRUE(
      Utilswl::CheckIcon(
          std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(PngBytes(16, 16).data()), 0), "empty")
          .ErrorMessage()
          .find("not a PNG") != std::string::npos);
  const std::string ok = PngBytes(1024, 2);
  EXPECT_TRUE(Utilswl::CheckIcon({reinterpret_cast<const std::uint8_t*>(ok.data()), ok.size()}, "ok"));
  std::string forged = PngBytes(8, 8);
  // Offset 16 follows the 8-byte signature and the chunk's 4-byte length and 4-byte type. The
  // width is big-endian, so 8 turns into 0x7f000008, or 2130706440. The refusal has to come from
  // the header, before memory for such an image is asked for.
  forged[16] = 0x7f; // IHDR width claims 2 billion pixels
  auto refused = Utilswl::CheckIcon({reinterpret_cast<const std::uint8_t*>(forged.data()), forged.size()}, "forged");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.ErrorMessage().find("forged: the icon is"), std::string::npos) << refused.ErrorMessage();
}

} // namespace
} // namespace game_test
