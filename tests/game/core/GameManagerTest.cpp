/*
 * Checks the hub that starts a level's managers and drives their ticks through broadcast lists.
 * Managers register their Init during creation, the hub calls them in its own start step, and tick
 * clients are then called per frame or per physics step. ProbeManager and Ticker stand at the
 * receiving end and record what reaches them. Because of this order, most tests build the scene,
 * call RunLevel for the creation steps and then Step for the start steps. The remaining tests
 * cover the hub's direct calls, such as coin payment, moving the player and the time scale.
 */
#include "game/core/GameManager.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/platform/Application.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/core/UIManager.h"
#include "game/player/ControllerInputManager.h"
#include "tests/game/LevelFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace game_test {
namespace {

// A scene manager following the shared pattern that writes its Init calls into a journal.
class ProbeManager : public tq::Behaviour {
public:
  // Chooses which of two routes calls Init: the hub's broadcast when true, the manager's own Start
  // when false.
  bool InitFromGameManager = true;
  std::vector<std::string>* journal = nullptr;

  void Init() { journal->push_back(GetGameObject().Name()); }
  // Awake makes this call whatever the flag says. The tests expect a manager with the flag off to
  // be missing from the hub's list, so the flag has to be honoured inside RegisterInit.
  void Awake() override { GameManager::RegisterInit<&ProbeManager::Init>(*this); }
  void Start() override {
    if (!InitFromGameManager) Init();
  }
};

// A tick client that counts its ticks and physics steps.
class Ticker : public tq::Behaviour {
public:
  int ticks = 0;
  int fixedTicks = 0;
  void TickUpdate() { ++ticks; }
  void FixedTickUpdate() { ++fixedTicks; }
};

class GameManagerTest : public LevelFixture {
protected:
  ProbeManager& AddProbe(tq::Scene& scene, const std::string& name, bool fromHub = true) {
    auto& m = scene.CreateObject(name).AddComponent<ProbeManager>();
    // Init writes through this pointer without a check, so it has to be set before the level runs.
    m.journal = &inits;
    m.InitFromGameManager = fromHub;
    return m;
  }
  std::vector<std::string> inits;
};

TEST_F(GameManagerTest, AnEmptyHubStillSetsTheFrameRateAndRunsFrames) {
  GameManager& hub = AddHub();
  // With no player there is nothing to take a controller from, so ControllerComponent has to
  // answer null.
  hub.Player = nullptr;
  RunLevel();
  Step(3);
  EXPECT_EQ(world.TargetFrameRate(), GameManager::kTargetFrameRate);
  EXPECT_EQ(hub.ControllerComponent(), nullptr);
  EXPECT_TRUE(hub.m_InitAllBehavior.Empty());
  EXPECT_TRUE(hub.m_TickUpdate.Empty());
  EXPECT_FALSE(hub.Mobile);
}

TEST_F(GameManagerTest, MobileIsTrueOnEveryMobilePlatform) {
  for (const tq::PlatformKind kind : {tq::PlatformKind::Android, tq::PlatformKind::IPhone}) {
    // Each platform gets a new scene and a new hub, and the override is set before RunLevel so
    // that it is in force when the hub starts.
    NewScene();
    tq::Application::SetPlatformOverride(kind);
    GameManager& hub = AddHub();
    RunLevel();
    Step();
    EXPECT_TRUE(hub.Mobile) << static_cast<int>(kind);
  }
  // The override is global and would otherwise carry over into later tests.
  tq::Application::SetPlatformOverride(std::nullopt);
}

TEST_F(GameManagerTest, InitBroadcastRunsEachManagerOnceInCreationOrderWhereverTheHubIs) {
  // The hub is created last: the managers before it still find it from their creation steps.
  tq::Scene& scene = NewScene();
  AddProbe(scene, "First");
  AddProbe(scene, "Second");
  AddHub();
  AddProbe(scene, "Third");
  RunLevel();
  EXPECT_TRUE(inits.empty()) << "Init waits for the hub's start step";
  Step(5);
  // The order follows creation and not the hub's place in the scene: Third was created after the
  // hub and is still served by the same broadcast.
  EXPECT_EQ(inits, (std::vector<std::string>{"First", "Second", "Third"}));
  EXPECT_EQ(GameManager::Instance()->m_InitAllBehavior.Count(), 3u);
}

TEST_F(GameManagerTest, AManagerWithInitFromGameManagerOffInitialisesInItsOwnStartStep) {
  tq::Scene& scene = NewScene();
  GameManager& hub = AddHub();
  AddProbe(scene, "OnBroadcast");
  AddProbe(scene, "OnItsOwn", false);
  RunLevel();
  Step();
  EXPECT_EQ(hub.m_InitAllBehavior.Count(), 1u);
  ASSERT_EQ(inits.size(), 2u);
  // Counting the names leaves open whether the broadcast or the manager's own start step comes
  // first; only one Init per manager is required.
  EXPECT_EQ(std::count(inits.begin(), inits.end(), "OnItsOwn"), 1);
  EXPECT_EQ(std::count(inits.begin(), inits.end(), "OnBroadcast"), 1);
}

TEST_F(GameManagerTest, AManagerActivatedAfterTheLevelStartedIsInitialisedOnlyWithInitFromGameManagerOff) {
  tq::Scene& scene = NewScene();
  AddHub();
  ProbeManager& late = AddProbe(scene, "Late");
  ProbeManager& lateOwn = AddProbe(scene, "LateOwn", false);
  late.GetGameObject().SetActive(false);
  lateOwn.GetGameObject().SetActive(false);
  RunLevel();
  Step(2);
  // By now the hub's broadcast has gone out and is not repeated, so Late has nobody left to call
  // its Init. LateOwn calls Init from its own Start and does not depend on that moment.
  late.GetGameObject().SetActive(true);
  lateOwn.GetGameObject().SetActive(true);
  Step(5);
  EXPECT_EQ(inits, (std::vector<std::string>{"LateOwn"}));
}

TEST_F(GameManagerTest, LateHudNeverInitialisesWithItsDefaultFlag) {
  AddHub();
  Hud& h = AddHud();
  // The HUD is inactive while the hub broadcasts, so it misses its Init just as Late does above.
  // The action button staying visible is the evidence.
  h.ui->GetGameObject().SetActive(false);
  h.controls->alpha = 1.0f;
  RunLevel();
  Step(2);
  h.ui->GetGameObject().SetActive(true);
  Step(2);
  EXPECT_TRUE(h.action->GetGameObject().ActiveSelf()) << "Init would have hidden the action button";
}

TEST_F(GameManagerTest, TickBroadcastFiresOncePerFrameAndDoubleRegistrationTicksTwice) {
  GameManager& hub = AddHub();
  auto& ticker = NewSceneObject<Ticker>("Ticker");
  RunLevel();
  const auto tick = BroadcastList::Entry::Of<&Ticker::TickUpdate>(ticker);
  hub.m_TickUpdate.Append(tick);
  Step(3);
  EXPECT_EQ(ticker.ticks, 3);
  // The list does not filter duplicates: two entries over two frames give four ticks. Remove takes
  // out a single entry, so the last frame still adds one and the total is 3 + 4 + 1 = 8.
  hub.m_TickUpdate.Append(tick);
  Step(2);
  EXPECT_EQ(ticker.ticks, 3 + 4);
  hub.m_TickUpdate.Remove(tick);
  Step(1);
  EXPECT_EQ(ticker.ticks, 3 + 4 + 1);
}

TEST_F(GameManagerTest, FixedTickBroadcastFiresOncePerPhysicsStep) {
  GameManager& hub = AddHub();
  auto& ticker = NewSceneObject<Ticker>("Ticker");
  RunLevel();
  Step(); // start steps
  // Ticker is entered in the fixed list only, which is why its per-frame counter must stay at 0
  // while five frames of two physics steps give 10.
  hub.m_FixedTickUpdate.Append(BroadcastList::Entry::Of<&Ticker::FixedTickUpdate>(ticker));
  Step(5, 0.04f); // two fixed steps of 0.02 s per frame
  EXPECT_EQ(ticker.fixedTicks, 10);
  EXPECT_EQ(ticker.ticks, 0);
}

TEST_F(GameManagerTest, HudFadeAdvancesTwiceAsFastWhenItsTickIsRegisteredTwice) {
  AddHub();
  Hud& h = AddHud();
  RunLevel();
  Step(); // Init: alpha 0, then one tick
  const float afterOne = h.controls->alpha;
  EXPECT_NEAR(afterOne, 0.02f, 1e-5f);
  // Init has already registered the tick, so this is a second entry and the next frame adds 2 *
  // 0.02. RemoveUpdate drops one of the two and the frame after adds 0.02 again, reaching 0.06
  // above afterOne.
  h.ui->AddUpdate();
  Step();
  EXPECT_NEAR(h.controls->alpha, afterOne + 0.04f, 1e-5f);
  h.ui->RemoveUpdate();
  Step();
  EXPECT_NEAR(h.controls->alpha, afterOne + 0.06f, 1e-5f);
}

TEST_F(GameManagerTest, DisablingATickClientAfterTheHubIsGoneDoesNothing) {
  GameManager& hub = AddHub();
  Hud& h = AddHud();
  RunLevel();
  Step();
  // The hub goes first while the HUD's tick is still registered, so switching the HUD off and on
  // must cope with a hub that no longer exists.
  world.DestroyImmediate(hub.GetGameObject());
  ASSERT_EQ(GameManager::StoredInstance(), nullptr);
  h.ui->GetGameObject().SetActive(false); // RemoveUpdate with no hub
  h.ui->GetGameObject().SetActive(true);  // AddUpdate with no hub: an error, not a crash
  Step();
  EXPECT_TRUE(log.Contains(tq::LogLevel::Error, "no GameManager"));
}

TEST_F(GameManagerTest, AReloadedSceneRefreshesTheSlot) {
  GameManager& first = AddHub();
  RunLevel();
  Step();
  EXPECT_EQ(GameManager::Instance(), &first);
  NewScene();
  GameManager& second = AddHub();
  RunLevel();
  EXPECT_EQ(GameManager::Instance(), &second);
  EXPECT_EQ(GameManager::StoredInstance(), &second);
}

TEST_F(GameManagerTest, InstanceIsNoneInASceneWithoutHub) {
  NewSceneObject<Ticker>("Menu");
  RunLevel();
  EXPECT_EQ(GameManager::Instance(), nullptr);
}

TEST_F(GameManagerTest, TwoXPressedTwiceAddsFourHundredCoinsAndAsksForTwoAds) {
  GameManager& hub = AddHub();
  Hud& h = AddHud();
  RunLevel();
  Step();
  // Starting from 50 shows that each press adds 200 and that the label gives the whole balance,
  // not the amount just paid.
  tq::PlayerPrefs::SetInt("coins", 50);
  hub.TwoX();
  EXPECT_EQ(tq::PlayerPrefs::GetInt("coins"), 250);
  EXPECT_EQ(h.reward->GetText(), "250 $");
  hub.TwoX();
  EXPECT_EQ(tq::PlayerPrefs::GetInt("coins"), 450);
  EXPECT_EQ(h.reward->GetText(), "450 $");
  int adRequests = 0;
  // Each matching line adds one, since the comparison gives 0 or 1.
  for (const auto& line : log.Lines())
    adRequests += line.text.find("AddsCalling.Show_Rewarded_Ads") != std::string::npos;
  EXPECT_EQ(adRequests, 2);
}

TEST_F(GameManagerTest, TwoXInAnAmazonBuildStillPaysAndRequestsNothing) {
  GameManager& hub = AddHub();
  AddHud();
  RunLevel();
  // This preference marks the Amazon build. Only the ad request depends on it; the 200 coins are
  // paid either way.
  tq::PlayerPrefs::SetInt("AmazonAds", 1);
  hub.TwoX();
  EXPECT_EQ(tq::PlayerPrefs::GetInt("coins"), 200);
  EXPECT_FALSE(log.Contains("Show_Rewarded_Ads"));
}

TEST_F(GameManagerTest, GoogleAnalyticWithTheSendersMissingLogsTheNameTwiceAndReturns) {
  GameManager& hub = AddHub();
  RunLevel();
  hub.GoogleAnalytic("Mission3 Activity Start");
  EXPECT_EQ(LogCount("Mission3 Activity Start"), 2);
}

TEST_F(GameManagerTest, SetPlayerPositionTeleportsPositionAndRotationTogether) {
  GameManager& hub = AddHub();
  // The Ticker has no part in this test; it only gives NewSceneObject a component to create the
  // object with.
  tq::GameObject& spot = NewSceneObject<Ticker>("Spot").GetGameObject();
  spot.GetTransform().SetPosition({3.0f, 0.5f, -2.0f});
  spot.GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f});
  RunLevel();
  // The player is moved well away first, so the position check can pass only if the teleport
  // really happened.
  player->GetTransform().SetPosition({9.0f, 9.0f, 9.0f});
  hub.SetPlayerPosition(&spot.GetTransform());
  const glm::vec3 p = player->GetTransform().Position();
  EXPECT_NEAR(p.x, 3.0f, 1e-5f);
  EXPECT_NEAR(p.y, 0.5f, 1e-5f);
  EXPECT_NEAR(p.z, -2.0f, 1e-5f);
  EXPECT_NEAR(player->GetTransform().EulerAngles().y, 90.0f, 1e-3f);
  hub.SetPlayerPosition(nullptr); // no target: the player stays
  EXPECT_NEAR(player->GetTransform().Position().x, 3.0f, 1e-5f);
}

TEST_F(GameManagerTest, TimeScaleSetsTheGlobalScale) {
  GameManager& hub = AddHub();
  RunLevel();
  hub.TimeScale(0.25f);
  EXPECT_FLOAT_EQ(tq::Time::TimeScale(), 0.25f);
}

TEST_F(GameManagerTest, FocusTakesThePlayersControlAwayAndGivesItBack) {
  AddHub();
  Hud& h = AddHud();
  auto& controls = player->AddComponent<ControllerInputManager>();
  RunLevel();
  Step();
  h.ui->Focus(true);
  EXPECT_FALSE(controls.CanControl);
  EXPECT_TRUE(h.ui->IsFocus());
  h.ui->Focus(false);
  EXPECT_TRUE(controls.CanControl);
}

} // namespace
} // namespace game_test
