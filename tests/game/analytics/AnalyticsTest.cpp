/*
 * Checks how analytics hits are built and where they go, from the exact query text up to a request
 * received by a local HTTP server. The fixture supplies the ids, versions, names and screen size
 * that the sender copies into its fields during the creation steps, and the URL builders then join
 * those fields with the title, category or action they are given. The last fixture adds a web
 * request system and an event log, so one report can be followed through both senders. Build
 * preferences have to be set before a sender is created, because it chooses its id and version
 * then.
 */
#include "engine/core/World.h"
#include "engine/io/DataFolder.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/platform/Screen.h"
#include "engine/services/AnalyticsEventLog.h"
#include "engine/services/Settings.h"
#include "game/analytics/FB_Analytics.h"
#include "game/analytics/GoogleAnalytics.h"
#include "game/analytics/GoogleAnalytics_Amazon.h"
#include "game/analytics/GoogleAnalytics_Android.h"
#include "game/analytics/GoogleAnalytics_iOS.h"
#include "game/core/GameManager.h"
#include "tests/game/LevelFixture.h"
#include "tests/support/LoopbackHttpServer.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace game_test {
namespace {

using tq::PlayerPrefs;

class AnalyticsTest : public LevelFixture {
protected:
  // Each value is distinct, so a test can tell from the URL which setting a piece came from: id 01
  // and version 7 for the normal build, 02 and 3 for Amazon. The data folder points to the test's
  // own folder, which is where the device id is written and read back.
  AnalyticsTest() {
    settings.Override("propertyID", "UA-123456789-01");
    settings.Override("AmazonPropertyID", "UA-123456789-02");
    settings.Override("Bundle", "7");
    settings.Override("ABundle", "3");
    settings.Override("AppName", "Torqway Workshop");
    settings.Override("Package", "com.torqway.workshop");
    settings.Override("AnalyticsEndpoint", "http://collect.example");
    world.Provide(settings);
    world.Enter();
    tq::DataFolder::SetCurrent(folder.Path());
    tq::Screen::Set(1920, 1080, 96.0f);
  }
  GoogleAnalytics& StartSender() {
    GoogleAnalytics& sender = NewSceneObject<GoogleAnalytics>("GoogleAnalytics");
    RunLevel();
    Step();
    return sender;
  }
  // Gives an empty string if the file does not exist, so callers that depend on the id check its
  // length of 32 first.
  std::string DeviceIdText() const {
    std::ifstream in(folder.Path() / "device-id");
    std::string id;
    in >> id;
    return id;
  }

  tq::Settings settings;
};

TEST_F(AnalyticsTest, TheScreenHitIsBuiltPieceByPiece) {
  GoogleAnalytics& sender = StartSender();
  const std::string cid = DeviceIdText();
  ASSERT_EQ(cid.size(), 32u);
  // The whole string is compared, so the order of the parameters and the fixed pieces count as
  // much as the values. Only cid differs between runs, which is why it is read from the device id
  // file. Spaces become plus signs.
  EXPECT_EQ(sender.ScreenHitUrl("http://collect.example", "Main Menu"),
            "http://collect.example/collect?v=1&ul=6en-us&t=appview&sr=1920x1080&an=Torqway+Workshop"
            "&a=448166238&tid=UA-123456789-01&aid=com.torqway.workshop&cid=" +
                cid + "&_u=.sB&av=7&_v=ma1b3&cd=Main+Menu&qt=2500&z=185");
}

TEST_F(AnalyticsTest, AnAmazonBuildSendsTheAmazonIdAndVersionCode) {
  PlayerPrefs::SetInt("AmazonAds", 1);
  GoogleAnalytics& sender = StartSender();
  const std::string url = sender.ScreenHitUrl("http://collect.example", "Main Menu");
  // The ampersands on both sides make the match cover the whole value, so a longer id or version
  // with the same beginning would not pass.
  EXPECT_NE(url.find("&tid=UA-123456789-02&"), std::string::npos) << url;
  EXPECT_NE(url.find("&av=3&"), std::string::npos) << url;
}

TEST_F(AnalyticsTest, ATitleCannotBreakTheQueryButTheIdsGoInUnescaped) {
  GoogleAnalytics& sender = StartSender();
  // Assigned after the start, when the sender has already filled its fields, so these values are
  // the ones that reach the URL.
  sender.propertyID = "UA-1/2";
  sender.appVersion = "1.0&x";
  const std::string url = sender.ScreenHitUrl("http://collect.example", "Oil & spark=plugs?");
  // Only the title is escaped: a space becomes +, and &, = and ? become %26, %3d and %3f with
  // lower-case digits. The id and version are inserted as they stand, so whoever sets them must
  // supply text that is ready for a query.
  EXPECT_NE(url.find("&cd=Oil+%26+spark%3dplugs%3f&qt=2500&z=185"), std::string::npos) << url;
  EXPECT_NE(url.find("&tid=UA-1/2&"), std::string::npos) << url;
  EXPECT_NE(url.find("&av=1.0&x&"), std::string::npos) << url;
}

TEST_F(AnalyticsTest, TheEventHitCarriesCategoryAndAction) {
  GoogleAnalytics& sender = StartSender();
  const std::string url = sender.EventHitUrl("http://collect.example", "Shop", "Buy #2");
  // Only the two ends are compared, which leaves out the middle of the query. The action Buy #2
  // arrives as Buy+%232.
  EXPECT_TRUE(url.starts_with("http://collect.example/collect?v=1&ul=en-us&t=event&sr=1920x1080&an=Torqway+Workshop"))
      << url;
  EXPECT_TRUE(url.ends_with("&_u=.sB&av=7&_v=ma1b3&ec=Shop&ea=Buy+%232&qt=2500&z=185")) << url;
}

TEST_F(AnalyticsTest, AReportFromTheLevelsStartStepsAlreadyCarriesTheFields) {
  GoogleAnalytics& sender = NewSceneObject<GoogleAnalytics>("GoogleAnalytics");
  RunLevel(); // creation steps only: the missions report from the start steps that follow
  EXPECT_EQ(sender.propertyID, "UA-123456789-01");
  EXPECT_EQ(sender.appVersion, "7");
  EXPECT_EQ(sender.screenRes, "1920x1080");
  EXPECT_EQ(sender.clientID.size(), 32u);
}

TEST_F(AnalyticsTest, ASecondSenderDestroysItselfAndTheFirstKeepsItsFields) {
  GoogleAnalytics& first = StartSender();
  ActiveScene().CreateObject("GoogleAnalytics").AddComponent<GoogleAnalytics>();
  Step(2);
  EXPECT_EQ(GoogleAnalytics::instance.Get(), &first);
  EXPECT_EQ(first.propertyID, "UA-123456789-01");
  // The first sender has this name too and is still alive, so finding nothing here also shows that
  // it no longer lives in the active scene.
  EXPECT_EQ(ActiveScene().Find("GoogleAnalytics"), nullptr);
}

TEST_F(AnalyticsTest, OnlyTheVariantOfTheBuildsStoreKeepsItsIdOnTheFirstScene) {
  for (const int amazon : {0, 1}) {
    world.DestroyAll();
    NewScene("Splash");
    PlayerPrefs::SetInt("AmazonAds", amazon);
    auto& a = NewSceneObject<GoogleAnalytics_Amazon>("Amazon");
    auto& b = NewSceneObject<GoogleAnalytics_Android>("Android");
    auto& c = NewSceneObject<GoogleAnalytics_iOS>("iOS");
    // All three start with the same id, so each result shows whether that variant kept it or
    // overwrote it with the blank one. The iOS variant loses it in both rounds.
    a.propertyID = b.propertyID = c.propertyID = "UA-000000001-01";
    RunLevel(); // build index 0
    Step(2);
    EXPECT_EQ(a.propertyID, amazon ? "UA-000000001-01" : "00-00000000-0") << "AmazonAds " << amazon;
    EXPECT_EQ(b.propertyID, amazon ? "00-00000000-0" : "UA-000000001-01") << "AmazonAds " << amazon;
    EXPECT_EQ(c.propertyID, "00-00000000-0");
    EXPECT_EQ(a.screenRes, "1920x1080");
  }
}

TEST(FB_AnalyticsFilterTest, MakesValidEventNames) {
  // Digits at the start of a name are dropped, so 2024 leaves nothing. Other unsuitable characters
  // turn into one underscore each without being merged: two spaces give two. Ö gives a single
  // underscore although it takes two bytes in UTF-8.
  const std::pair<const char*, const char*> cases[] = {
      {"Torqway Main Menu", "Torqway_Main_Menu"},
      {"...3rd  place!", "rd__place_"},
      {"12 Oil Activity Start", "_Oil_Activity_Start"},
      {"level_3", "level_3"},
      {"Öl-Wechsel", "_l_Wechsel"},
      {"a__b", "a__b"},
      {"", ""},
      {"2024", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(FB_Analytics::Filter(in), out) << in;
}

// The whole way: the hub's report reaches the collection endpoint over HTTP and the event log.
class AnalyticsEndToEndTest : public AnalyticsTest {
protected:
  AnalyticsEndToEndTest() : events(folder.Path(), 1 << 20) {
    server.Route("/collect", {200, "OK", {}, "GIF89a"});
    // Replaces the made-up address from the base fixture with the local server's, before any
    // sender exists.
    settings.Override("AnalyticsEndpoint", server.Url(""));
    world.AddSystem(net, tq::SystemRank::Net);
    world.Provide(events);
  }
  // The request system is a member of this class and is destroyed right after this body, so the
  // world must drop it first.
  ~AnalyticsEndToEndTest() override { world.RemoveSystem(net); }
  // The server answers in real time while steps pass almost instantly, hence the sleep of 1 ms per
  // round. After 3000 rounds, at least 3 s, it gives up silently, so the caller has to check the
  // count.
  void StepUntilReceived(std::size_t count) {
    for (int i = 0; i < 3000 && server.Received().size() < count; ++i) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  tq::test::LoopbackHttpServer server;
  tq::WebRequestSystem net;
  tq::AnalyticsEventLog events;
};

TEST_F(AnalyticsEndToEndTest, AMissionStartReachesTheEndpointAndTheEventLog) {
  GameManager& hub = AddHub();
  NewSceneObject<GoogleAnalytics>("GoogleAnalytics");
  NewSceneObject<FB_Analytics>("FB_Analytics");
  RunLevel();
  Step();
  hub.GoogleAnalytic("Mission0 Activity Start");
  StepUntilReceived(1);
  const auto received = server.Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], "/collect?v=1&ul=6en-us&t=appview&sr=1920x1080&an=Torqway+Workshop&a=448166238"
                         "&tid=UA-123456789-01&aid=com.torqway.workshop&cid=" +
                             DeviceIdText() + "&_u=.sB&av=7&_v=ma1b3&cd=Mission0+Activity+Start&qt=2500&z=185");
  // The server has recorded the request before the client has dealt with the answer, so some more
  // steps are needed until nothing is in flight.
  for (int i = 0; i < 200 && net.InFlight() > 0; ++i) Step();
  EXPECT_EQ(net.InFlight(), 0u);
  events.Flush();
  std::ifstream in(folder.Path() / "events.log");
  std::stringstream text;
  text << in.rdbuf();
  // The event log gets the filtered form of the same title, with underscores, while the URL above
  // carries it with plus signs.
  EXPECT_NE(text.str().find("\"name\":\"Mission0_Activity_Start\""), std::string::npos) << text.str();
  EXPECT_EQ(LogCount("Mission0 Activity Start"), 1) << "logged once: both senders took it";
}

TEST_F(AnalyticsEndToEndTest, ADeadEndpointCostsNothingButTheHit) {
  // Nothing listens on this port, so both hits below fail to connect. They must still leave the
  // queue, and the sender must not log an error about them.
  settings.Override("AnalyticsEndpoint",
                    "http://127.0.0.1:" + std::to_string(tq::test::LoopbackHttpServer::ClosedPort()));
  GoogleAnalytics& sender = StartSender();
  sender.LogScreen("Menu");
  sender.LogEvent("Shop", "Buy");
  for (int i = 0; i < 2000 && net.InFlight() > 0; ++i) {
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(net.InFlight(), 0u);
  EXPECT_FALSE(log.Contains(tq::LogLevel::Error, "GoogleAnalytics"));
}

} // namespace
} // namespace game_test
