// The automatic player's step runner: it finds buttons by the terms they show and only while a
// player could press them, taps objects where the camera shows them, steers by the view, gives
// up on a step at its time limit saying why, and reports stages, notes and a summary.

#include "engine/app/AutoPlayer.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/localization/LocalizedLabel.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/OnScreenJoystick.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <nlohmann/json.hpp>

using namespace tq;

namespace {

// Moves its object on the ground by the joystick axes, relative to the main camera's view, as
// the game's player controller does.
class StickWalker : public Behaviour {
public:
  float speed = 3.0f; // metres per second at full stick
  // Walks by the shared input axes, so it moves the same way whatever control filled them. Without
  // a main camera it stands still.
  void Update() override {
    const Camera* camera = Camera::Main();
    if (!camera) return;
    glm::vec3 forward = camera->GetTransform().Forward();
    glm::vec3 right = camera->GetTransform().Right();
    // Flattened before normalising, so that a camera tilted down neither slows the walker nor
    // pushes it into the ground.
    forward.y = right.y = 0.0f;
    const glm::vec3 move =
        Input::GetAxis("Vertical") * glm::normalize(forward) + Input::GetAxis("Horizontal") * glm::normalize(right);
    Transform& t = GetTransform();
    t.SetPosition(t.Position() + move * speed * Time::DeltaTime());
  }
};

// The frames on which the left button went down, and where.
class PressRecorder : public Behaviour {
public:
  // Borrowed from the test class and used without a check, so it has to be set before the first
  // press.
  std::vector<glm::vec2>* presses = nullptr;
  void Update() override {
    // Records the frame the button goes down and not the frames it stays down, so a finger kept on
    // a control leaves a single entry; the stick tests count on that.
    if (Input::GetMouseButtonDown(0)) presses->push_back(Input::MousePosition());
  }
};

// Runs real stages against a small interface built in code. Play and PlaySteps turn JSON into a
// plan, PlayPlan puts the runner into the world and steps it, and the tests then read what
// happened from clicks, presses and the runner's lines.
class AutoPlayerTest : public tq::test::UiFixture {
protected:
  AutoPlayerTest() {
    canvas = &MakeCanvas();
    ActiveScene().CreateObject("Recorder").AddComponent<PressRecorder>().presses = &presses;
  }
  // The world refers to the runner, so it lets go before the runner is destroyed. The objects go
  // next, while clicks and presses, which their components write to, still exist.
  ~AutoPlayerTest() override {
    if (player) world.RemoveSystem(*player);
    world.DestroyAll();
  }

  // A button 200 x 80 at `corner` whose child label shows `term`; counts its clicks.
  GameObject& AddButton(const std::string& name, const std::string& term, glm::vec2 corner,
                        GameObject* parent = nullptr) {
    // A press aims at the centre, which is the corner plus (100, 40): a button at (400, 100) is
    // pressed at (500, 140).
    GameObject& button = MakeBox(parent ? *parent : *canvas, name, corner, {200, 80});
    // The name is captured by value because the listener outlives this call.
    button.AddComponent<Button>().onClick.AddListener([this, name] { clicks.push_back(name); });
    GameObject& label = MakeRect(button, "Label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    label.AddComponent<Text>();
    // The term sits on the child label and not on the button itself, so a search by term has to
    // look below the button.
    label.AddComponent<LocalizedLabel>().Term = term;
    return button;
  }

  // Plays stages given as JSON (each {"name", "mission"?, "playable"?, "steps"}) for `frames`.
  void Play(const std::vector<const char*>& stages, int frames, std::vector<std::string> failWhenShown = {}) {
    AutoPlayPlan plan;
    plan.failWhenShown = std::move(failWhenShown);
    PlayPlan(std::move(plan), stages, frames);
  }
  // The same with the plan's own lists (neverPress, dismiss) set in `plan`.
  void PlayPlan(AutoPlayPlan plan, const std::vector<const char*>& stages, int frames) {
    for (const char* s : stages) {
      auto stage = AutoPlayPlan::ParseStage(nlohmann::json::parse(s), "test.json");
      // A failed ASSERT leaves this helper, not the test that called it, so a bad stage shows up
      // as this message followed by whatever the test checks next.
      ASSERT_TRUE(stage) << stage.ErrorMessage();
      plan.stages.push_back(std::move(stage.Value()));
    }
    if (player) world.RemoveSystem(*player); // a second run in one test replaces the first
    // The printing callback throws its text away; the tests read the output through Lines()
    // instead.
    player = std::make_unique<AutoPlayer>(std::move(plan), [](std::string_view) {});
    world.AddSystem(*player, SystemRank::ScriptedInput);
    Step(frames);
    // Ends the run by hand after the frames, which adds the summary line and, when a step is still
    // under way, a line saying so.
    player->EndRun(world);
  }
  void PlaySteps(const char* steps, int frames) {
    // The stage is called test, which is where "autoplay: test:" in the expected lines comes from.
    // The string has to live until Play returns, since Play gets just a pointer into it.
    const std::string stage = std::string(R"({"name": "test", "steps": )") + steps + "}";
    Play({stage.c_str()}, frames);
  }

  bool Printed(const std::string& part) const {
    // The part has to lie within one line; text spread over two lines is not found.
    for (const auto& line : player->Lines())
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  std::string AllLines() const {
    std::string all;
    for (const auto& line : player->Lines()) all += line + "\n";
    return all;
  }

  // Yaw turns about the vertical axis: 0 looks along +Z and 90 along +X.
  Camera& AddCamera(glm::vec3 position, float yawDegrees) {
    GameObject& go = ActiveScene().CreateObject("Main Camera");
    go.SetTag("MainCamera");
    go.GetTransform().SetPosition(position);
    go.GetTransform().SetRotation(glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)));
    return go.AddComponent<Camera>();
  }

  GameObject* canvas = nullptr;
  std::unique_ptr<AutoPlayer> player;
  std::vector<std::string> clicks;
  std::vector<glm::vec2> presses;
};

TEST_F(AutoPlayerTest, PressFindsTheButtonByTheTermItsLabelShows) {
  AddButton("Ok", "UI_Ok", {100, 100});
  AddButton("Cancel", "UI_Cancel", {400, 100});
  // Both buttons are free to press, so the term alone decides.
  PlaySteps(R"([{"press": "UI_Cancel"}])", 5);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Cancel"}));
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(presses[0], glm::vec2(500, 140)) << "pressed at the button's centre";
  EXPECT_TRUE(Printed("autoplay: test: press \"UI_Cancel\": done")) << AllLines();
  EXPECT_EQ(player->GetState(), AutoPlayer::State::Finished);
  // A finished run also asks the application to quit.
  EXPECT_TRUE(world.QuitRequested());
}

TEST_F(AutoPlayerTest, AButtonAPlayerCouldNotPressIsNotPressed) {
  // Each entry hides or blocks the button in its own way; the step and the expected message stay
  // the same.
  const std::vector<std::pair<const char*, std::function<void(GameObject & button)>>> cases = {
      {"not interactable", [](GameObject& b) { b.GetComponent<Button>()->SetInteractable(false); }},
      {"faded out", [](GameObject& b) { b.AddComponent<CanvasGroup>().alpha = 0.0f; }},
      {"inactive", [](GameObject& b) { b.SetActive(false); }},
      {"off the screen",
       [](GameObject& b) {
         // Far to the right of the 1920 wide screen.
         b.GetComponent<RectTransform>()->anchoredPosition = {3000, 100};
       }},
      {"covered by a panel",
       [this](GameObject&) {
         // Made after the button, so it lies on top, and its 800 x 400 from the origin covers the
         // button's 100..300 by 100..180.
         MakeBox(*canvas, "Panel", {0, 0}, {800, 400});
       }},
  };
  for (const auto& [why, hide] : cases) {
    SCOPED_TRACE(why);
    clicks.clear();
    GameObject& button = AddButton("Ok", "UI_Ok", {100, 100});
    hide(button);
    PlaySteps(R"([{"press": "UI_Ok", "timeout": 0.2}])", 20);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(player->GetState(), AutoPlayer::State::Failed);
    EXPECT_TRUE(Printed("press \"UI_Ok\": failed after 0.2 s: no button showing \"UI_Ok\" can be pressed"))
        << AllLines();
    // Rebuilds the scene for the next case: the world drops the runner before it is destroyed, and
    // canvas is replaced because DestroyAll took the old one. The press recorder goes too, so this
    // test looks at clicks instead of presses.
    world.RemoveSystem(*player);
    player.reset();
    world.DestroyAll();
    canvas = &MakeCanvas();
  }
}

TEST_F(AutoPlayerTest, APressTurnsTheListsPagesUntilItsButtonShows) {
  // Three pages, one card each; the page turner shows the next one.
  std::vector<GameObject*> cards;
  // The cards share one spot and one is active at a time, starting with the first.
  for (int i = 0; i < 3; ++i) {
    cards.push_back(&AddButton("Card" + std::to_string(i), "Card_" + std::to_string(i), {100, 100}));
    cards.back()->SetActive(i == 0);
  }
  int page = 0;
  // A second listener beside the one that records the click. The page stops at 2, so pressing Next
  // on the last page changes nothing.
  AddButton("Next", "UI_NextPage", {600, 100}).GetComponent<Button>()->onClick.AddListener([&] {
    cards[page]->SetActive(false);
    page = std::min(page + 1, 2);
    cards[page]->SetActive(true);
  });
  // Card_2 is two pages on: Next is pressed at page 0 and at page 1, then the card itself.
  PlaySteps(R"([{"press": "Card_2", "pageWith": "UI_NextPage"}])", 30);
  EXPECT_EQ(page, 2);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Next", "Next", "Card2"})) << AllLines();
  EXPECT_EQ(player->GetState(), AutoPlayer::State::Finished);

  // No page has this card, so the step must run into its limit instead of turning pages for ever.
  PlaySteps(R"([{"press": "Card_7", "pageWith": "UI_NextPage", "timeout": 0.3}])", 60);
  EXPECT_EQ(player->GetState(), AutoPlayer::State::Failed);
  EXPECT_TRUE(Printed("no button showing \"Card_7\" can be pressed")) << AllLines();
}

TEST_F(AutoPlayerTest, TwoButtonsWithOneTermNeedUnderToTellThemApart) {
  GameObject& complete = MakeRect(*canvas, "Complete", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  GameObject& pause = MakeRect(*canvas, "Pause", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  AddButton("Restart", "UI_Restart", {100, 100}, &complete);
  AddButton("Restart", "UI_Restart", {400, 100}, &pause);
  // Two matches are refused, with both paths named, rather than the first one being pressed.
  PlaySteps(R"([{"press": "UI_Restart", "timeout": 0.1}])", 10);
  EXPECT_TRUE(clicks.empty());
  EXPECT_TRUE(Printed("2 buttons show \"UI_Restart\" (Canvas/Complete/Restart, Canvas/Pause/Restart)")) << AllLines();

  world.RemoveSystem(*player);
  clicks.clear();
  PlaySteps(R"([{"press": "UI_Restart", "under": "Canvas/Pause"}])", 5);
  // presses was not cleared after the first run, so a single entry also shows that the refused
  // step pressed nothing.
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(presses[0], glm::vec2(500, 140));
  EXPECT_EQ(player->GetState(), AutoPlayer::State::Finished);
}

TEST_F(AutoPlayerTest, AStepNotDoneInItsTimeLimitFailsTheRunAndSaysWhy) {
  MakeRect(*canvas, "Panel", {}).SetActive(false);
  // A wait of 0 s would be done at once, so its missing line proves that the run stopped at the
  // first step.
  PlaySteps(R"([{"waitFor": "Canvas/Panel", "timeout": 0.5}, {"wait": 0}])", 60);
  EXPECT_EQ(player->GetState(), AutoPlayer::State::Failed);
  EXPECT_TRUE(Printed("autoplay: test: wait for Canvas/Panel: failed after 0.5 s: Canvas/Panel is not shown"))
      << AllLines();
  EXPECT_FALSE(Printed("wait 0 s")) << "nothing runs after a failed step";
  // A failed run asks to quit just as a finished one does.
  EXPECT_TRUE(world.QuitRequested());
}

TEST_F(AutoPlayerTest, AnOptionalStepNotOfferedInTimeIsSkippedAndTheRunGoesOn) {
  AddButton("Play", "FE_Play", {400, 100});
  // No button shows Lang_English. Without optional the run would fail here after 0.2 s; with it
  // the step is given up and FE_Play is pressed.
  PlaySteps(R"([{"press": "Lang_English", "optional": true, "timeout": 0.2}, {"press": "FE_Play"}])", 30);
  EXPECT_TRUE(Printed("press \"Lang_English\": skipped, not offered within 0.2 s (no button showing")) << AllLines();
  EXPECT_EQ(clicks, (std::vector<std::string>{"Play"}));
  EXPECT_EQ(player->GetState(), AutoPlayer::State::Finished);
}

TEST_F(AutoPlayerTest, AStepDoneWithinItsLimitGoesOnToTheNext) {
  GameObject& panel = MakeRect(*canvas, "Panel", {});
  panel.SetActive(false);
  struct Opener : Behaviour {
    GameObject* panel = nullptr;
    void Update() override {
      // Opens the panel after the step has begun to wait, well inside its limit of 1 s.
      if (Time::FrameCount() == 10) panel->SetActive(true);
    }
  };
  ActiveScene().CreateObject("Opener").AddComponent<Opener>().panel = &panel;
  PlaySteps(R"([{"waitFor": "Canvas/Panel", "timeout": 1}, {"wait": 0.1}])", 30);
  EXPECT_EQ(player->GetState(), AutoPlayer::State::Finished) << AllLines();
  EXPECT_TRUE(Printed("wait for Canvas/Panel: done"));
  EXPECT_TRUE(Printed("wait 0.1 s: done"));
}

// An advert that pops up over the button a step waits to press is closed as a player closes it,
// and the step then goes on.
TEST_F(AutoPlayerTest, AButtonThePlanDismissesIsPressedWhenItShowsAndTheStepGoesOn) {
  AddButton("Next", "UI_Next", {100, 100});
  GameObject& advert = MakeRect(*canvas, "Advert", {});
  AddButton("Close", "TestAd_Close", {100, 100}, &advert); // over the step's button
  advert.SetActive(false);
  struct Popper : Behaviour {
    GameObject* advert = nullptr;
    std::vector<std::string>* clicks = nullptr;
    void Update() override {
      // Frame 3 falls into the first wait, so the advert is up before the press step needs the
      // button.
      if (Time::FrameCount() == 3) advert->SetActive(true);
      // Plays the part of the advert's own close handler. The empty check comes first because
      // back() needs an element.
      if (!clicks->empty() && clicks->back() == "Close") advert->SetActive(false);
    }
  };
  auto& popper = ActiveScene().CreateObject("Popper").AddComponent<Popper>();
  // Set after the component is added but before the first frame, so Update finds both pointers
  // filled in.
  popper.advert = &advert;
  popper.clicks = &clicks;
  AutoPlayPlan plan;
  plan.dismiss = {"TestAd_Close"};
  PlayPlan(std::move(plan), {R"({"name": "test", "steps": [{"wait": 0.1}, {"press": "UI_Next"}]})"}, 60);
  EXPECT_EQ(player->GetState(), AutoPlayer::State::Finished) << AllLines();
  EXPECT_EQ(clicks, (std::vector<std::string>{"Close", "Next"})) << "the advert first, then the uncovered button";
  EXPECT_TRUE(Printed("press \"TestAd_Close\" as it shows")) << AllLines();
}

TEST_F(AutoPlayerTest, AFailurePanelShowingFailsTheStepAtOnceAndLetsGoOfTheKey) {
  GameObject& failed = MakeRect(*canvas, "Failed", {});
  failed.SetActive(false);
  struct Failer : Behaviour {
    GameObject* panel = nullptr;
    void Update() override {
      if (Time::FrameCount() == 10) panel->SetActive(true);
    }
  };
  ActiveScene().CreateObject("Failer").AddComponent<Failer>().panel = &failed;
  struct KeyWatch : Behaviour {
    bool held = false;
    // Overwritten each frame, so after the run it tells whether the key was still down in the last
    // one.
    void Update() override { held = Input::GetKey(Key::W); }
  };
  auto& keys = ActiveScene().CreateObject("Keys").AddComponent<KeyWatch>();
  // The key is due to be held for 5 s but the run lasts 20 frames, so it is the panel opening at
  // frame 10 that ends the step.
  Play({R"({"name": "OilChange", "mission": 1, "steps": [{"key": "W", "hold": 5}]})"}, 20, {"Canvas/Failed"});
  EXPECT_EQ(player->GetState(), AutoPlayer::State::Failed);
  EXPECT_TRUE(Printed("autoplay: mission 1 (OilChange): hold key W for 5 s: failed: Canvas/Failed is shown"))
      << AllLines();
  // A mission counts when it completes, so the failed one leaves 0.
  EXPECT_EQ(player->MissionsCompleted(), 0);
  EXPECT_FALSE(keys.held) << "the key is not left held down";
}

TEST_F(AutoPlayerTest, ATapLandsWhereTheCameraShowsTheObjectAndIsRefusedWhereItCannot) {
  struct Case {
    const char* name;
    glm::vec3 position;
    const char* refusal; // nullptr: the tap lands
  };
  // With the camera at the origin looking along +Z, (50, 0, 5) lies about 84 degrees to the side.
  const Case cases[] = {
      {"in front", {0, 0, 5}, nullptr},
      {"behind the camera", {0, 0, -5}, "Target is behind the camera"},
      {"beside the view", {50, 0, 5}, "Target is off the screen"},
  };
  Camera& camera = AddCamera({0, 0, 0}, 0.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    presses.clear();
    GameObject& target = ActiveScene().CreateObject("Target");
    target.GetTransform().SetPosition(c.position);
    PlaySteps(R"([{"tap": "Target", "timeout": 0.2}])", 20);
    if (c.refusal) {
      EXPECT_TRUE(presses.empty());
      EXPECT_EQ(player->GetState(), AutoPlayer::State::Failed);
      EXPECT_TRUE(Printed(std::string("tap Target: failed after 0.2 s: ") + c.refusal)) << AllLines();
    } else {
      ASSERT_EQ(presses.size(), 1u);
      // The expected point comes from the camera's own projection, to within half a pixel, so no
      // screen size is written into the test.
      const glm::vec3 seen = camera.WorldToScreenPoint(c.position);
      EXPECT_NEAR(presses[0].x, seen.x, 0.5f);
      EXPECT_NEAR(presses[0].y, seen.y, 0.5f);
      EXPECT_EQ(player->GetState(), AutoPlayer::State::Finished);
    }
    world.RemoveSystem(*player);
    player.reset();
    // Destroyed at once, so that the next case finds its own object under the name Target and not
    // this one.
    world.DestroyImmediate(target);
  }
}

TEST_F(AutoPlayerTest, ATapOnAnObjectUnderTheHudWaitsForTheHudToClear) {
  AddCamera({0, 0, 0}, 0.0f);
  ActiveScene().CreateObject("Target").GetTransform().SetPosition({0, 0, 5});
  // Covers the whole screen. The same target can be tapped without it, as the test above shows, so
  // the panel is what causes the refusal.
  MakeBox(*canvas, "Panel", {0, 0}, {1920, 1080});
  PlaySteps(R"([{"tap": "Target", "timeout": 0.2}])", 20);
  EXPECT_TRUE(presses.empty());
  EXPECT_TRUE(Printed("Target is covered by Canvas/Panel")) << AllLines();
}

TEST_F(AutoPlayerTest, WalkSteersByTheViewUntilWithinReach) {
  // The camera looks along +X, so the goal (on +Z) is to its left: a stick pushed "up" would
  // walk the wrong way.
  AddCamera({0, 2, 0}, 90.0f);
  GameObject& walker = ActiveScene().CreateObject("Walker");
  walker.AddComponent<StickWalker>();
  ActiveScene().CreateObject("Goal").GetTransform().SetPosition({0, 0, 6});
  // The goal counts as reached at 0.5 m, so about 5.5 m remain to walk, under 2 s at 3 m/s and
  // well within the limit.
  PlaySteps(R"([{"walk": "Walker", "to": "Goal", "within": 0.5, "timeout": 5}])", 250);
  EXPECT_EQ(player->GetState(), AutoPlayer::State::Finished) << AllLines();
  const glm::vec3 end = walker.GetTransform().Position();
  // Distance on the ground: the goal is at z = 6, and height is left out.
  EXPECT_LE(glm::length(glm::vec3(end.x, 0, end.z - 6.0f)), 0.5f);
  EXPECT_NEAR(end.x, 0.0f, 0.05f) << "it walked straight at the goal";
}

TEST_F(AutoPlayerTest, WalkByTheOnScreenStickDragsAFingerOnItAndLiftsItOnArrival) {
  AddCamera({0, 2, 0}, 90.0f);
  GameObject& stick = MakeBox(*canvas, "Stick", {100, 100}, {300, 300});
  // Its axes are left at their defaults, which are the ones StickWalker reads.
  stick.AddComponent<OnScreenJoystick>();
  GameObject& walker = ActiveScene().CreateObject("Walker");
  walker.AddComponent<StickWalker>();
  ActiveScene().CreateObject("Goal").GetTransform().SetPosition({0, 0, 6});
  PlaySteps(R"([{"walk": "Walker", "to": "Goal", "within": 0.5, "stick": "Canvas/Stick", "timeout": 5}])", 250);
  EXPECT_EQ(player->GetState(), AutoPlayer::State::Finished) << AllLines();
  ASSERT_EQ(presses.size(), 1u) << "one finger, kept on the stick";
  // The box starts at (100, 100) and is 300 wide and high, so its centre is (250, 250).
  EXPECT_EQ(presses[0], glm::vec2(250, 250)) << "it lands on the stick's centre";
  const glm::vec3 end = walker.GetTransform().Position();
  EXPECT_LE(glm::length(glm::vec3(end.x, 0, end.z - 6.0f)), 0.5f);
  EXPECT_NEAR(end.x, 0.0f, 0.05f);
  EXPECT_FALSE(stick.GetComponent<OnScreenJoystick>()->IsHeld()) << "the finger came off";
}

TEST_F(AutoPlayerTest, AWalkerThatDoesNotMoveFailsWithItsDistance) {
  AddCamera({0, 2, 0}, 0.0f);
  // Has no StickWalker, so the input moves nothing and the distance stays at 6 m.
  ActiveScene().CreateObject("Walker");
  ActiveScene().CreateObject("Goal").GetTransform().SetPosition({0, 0, 6});
  PlaySteps(R"([{"walk": "Walker", "to": "Goal", "within": 1, "timeout": 0.3}])", 30);
  EXPECT_TRUE(Printed("failed after 0.3 s: Walker is still 6.0 m from Goal")) << AllLines();
}

TEST_F(AutoPlayerTest, MissionsCountAsTheyEndAndAStageWithoutPlayableStepsStopsTheRun) {
  GameObject& coins = MakeRect(*canvas, "Coins", {});
  // The summary is expected to give 500, so the number has to be picked out of the text around it.
  coins.AddComponent<Text>().text = "Balance: 500 $";
  // The front end has no mission number and does not count; mission 1 completes; mission 2 is
  // marked not playable and stops the run, so the fourth stage is not reached.
  Play({R"({"name": "front end", "steps": [{"note": "coins", "text": "Canvas/Coins"}]})",
        R"({"name": "OilChange", "mission": 1, "steps": [{"wait": 0.1}]})",
        R"({"name": "SparkPlugs", "mission": 2, "playable": false, "steps": []})",
        R"({"name": "Never", "mission": 3, "steps": [{"wait": 0}]})"},
       40);
  EXPECT_EQ(player->GetState(), AutoPlayer::State::Stopped);
  EXPECT_EQ(player->MissionsCompleted(), 1);
  EXPECT_TRUE(Printed("autoplay: mission 1 (OilChange): complete"));
  EXPECT_TRUE(Printed("autoplay: mission 2 (SparkPlugs): no playable steps yet"));
  EXPECT_FALSE(Printed("Never"));
  ASSERT_FALSE(player->Lines().empty());
  // Compares the beginning alone, since the frame count and what follows it depend on the run.
  EXPECT_EQ(player->Lines().back().rfind("autoplay: summary: missions completed 1, coins 500, frames ", 0), 0u)
      << player->Lines().back();
}

TEST_F(AutoPlayerTest, AnEmptyPlanEndsAtOnceWithASummary) {
  Play({}, 3);
  EXPECT_EQ(player->GetState(), AutoPlayer::State::Finished);
  // The summary is the sole line, and with no coins noted it goes from missions straight to
  // frames.
  ASSERT_EQ(player->Lines().size(), 1u);
  EXPECT_EQ(player->Lines()[0].rfind("autoplay: summary: missions completed 0, frames 3, ", 0), 0u)
      << player->Lines()[0];
}

TEST_F(AutoPlayerTest, ARunEndedMidStepSaysWhereItWas) {
  PlaySteps(R"([{"wait": 10}])", 5);
  // Running out of frames is not a failure: the state stays Playing and no quit is requested.
  EXPECT_EQ(player->GetState(), AutoPlayer::State::Playing);
  EXPECT_TRUE(Printed("autoplay: test: wait 10 s: not finished when the run ended")) << AllLines();
  EXPECT_FALSE(world.QuitRequested());
}

TEST_F(AutoPlayerTest, AKeyIsHeldForItsTimeAndThenLetGo) {
  struct KeyRecorder : Behaviour {
    int held = 0;
    bool letGo = false;
    void Update() override {
      // Counts frames, so the bounds below say that 0.2 s lasts 10 or 11 of them.
      held += Input::GetKey(Key::Space) ? 1 : 0;
      // GetKeyUp is true for one frame, so it is latched here for the check after the run.
      letGo = letGo || Input::GetKeyUp(Key::Space);
    }
  };
  auto& keys = ActiveScene().CreateObject("Keys").AddComponent<KeyRecorder>();
  PlaySteps(R"([{"key": "Space", "hold": 0.2}])", 30);
  EXPECT_GE(keys.held, 10);
  EXPECT_LE(keys.held, 11);
  EXPECT_TRUE(keys.letGo);
  EXPECT_EQ(player->GetState(), AutoPlayer::State::Finished);
}

TEST_F(AutoPlayerTest, AClickByPathPressesThatControlButNeverOneThePlanForbids) {
  GameObject& gear = MakeBox(*canvas, "Gear", {300, 300}, {120, 120});
  int gears = 0;
  gear.AddComponent<Button>().onClick.AddListener([&] { ++gears; });
  AddButton("Skip", "UI_Skip", {100, 100});
  AutoPlayPlan plan;
  // The ban goes by the term a button shows, so it holds even though the step names the button by
  // its path.
  plan.neverPress = {"UI_Skip"};
  PlayPlan(std::move(plan),
           {R"({"name": "a", "steps": [{"click": "Canvas/Gear"}, {"click": "Canvas/Skip", "timeout": 0.5}]})"}, 60);
  EXPECT_EQ(gears, 1);
  EXPECT_TRUE(clicks.empty()) << "the skip shows a forbidden term";
  EXPECT_TRUE(Printed("click Canvas/Skip: failed")) << AllLines();
  EXPECT_TRUE(Printed("which this plan never presses")) << AllLines();
}

TEST_F(AutoPlayerTest, ATouchKeepsThePointerDownUntilWhatItWatchesForHolds) {
  GameObject& pedal = MakeBox(*canvas, "Pedal", {300, 300}, {120, 120});
  GameObject& done = MakeRect(*canvas, "Done", {});
  done.SetActive(false);
  struct Watch : Behaviour {
    GameObject* done = nullptr;
    int held = 0;
    bool released = false;
    void Update() override {
      if (Input::GetMouseButton(0)) ++held;
      // The condition depends on the touch itself: held counts pressed frames, so a pointer let go
      // too early would leave the step waiting until its limit.
      if (held == 20) done->SetActive(true); // shown after 20 held frames
      released = released || Input::GetMouseButtonUp(0);
    }
  };
  auto& watch = ActiveScene().CreateObject("Watch").AddComponent<Watch>();
  watch.done = &done;
  (void)pedal;
  PlaySteps(R"([{"touch": "Canvas/Pedal", "until": {"shown": "Canvas/Done"}}])", 60);
  EXPECT_GE(watch.held, 20);
  // Leaves two frames for the player to notice and lift the pointer.
  EXPECT_LE(watch.held, 22) << "let go as soon as it showed";
  EXPECT_TRUE(watch.released);
  EXPECT_EQ(player->GetState(), AutoPlayer::State::Finished) << AllLines();
  EXPECT_TRUE(Printed("touch Canvas/Pedal until Canvas/Done is shown: done")) << AllLines();
}

TEST_F(AutoPlayerTest, AKeyHeldUntilTwoObjectsMeetIsLetGoThereOrFailsWithWhatItWaitedFor) {
  struct Mover : Behaviour {
    void Update() override {
      if (Input::GetKey(Key::W)) GetTransform().SetPosition(GetTransform().Position() + glm::vec3(0, 0, 0.1f));
    }
  };
  GameObject& hook = ActiveScene().CreateObject("Hook");
  hook.AddComponent<Mover>();
  ActiveScene().CreateObject("Engine").GetTransform().SetPosition({0, 0, 2});
  PlaySteps(R"([{"key": "W", "until": {"near": "Hook", "to": "Engine", "within": 0.25}}])", 60);
  // The hook moves 0.1 per frame and is within 0.25 of z = 2 from 1.8 on; the tolerance of 0.11
  // allows one more frame before the key is up.
  EXPECT_NEAR(hook.GetTransform().Position().z, 1.8f, 0.11f);
  EXPECT_EQ(player->GetState(), AutoPlayer::State::Finished) << AllLines();

  // Hook shows no text, so this cannot come true; the message has to quote the condition it was
  // waiting for.
  PlaySteps(R"([{"key": "S", "until": {"reads": "Hook", "text": "never"}, "timeout": 0.3}])", 60);
  EXPECT_EQ(player->GetState(), AutoPlayer::State::Failed);
  EXPECT_TRUE(Printed("not yet: Hook reads \"never\"")) << AllLines();
}

TEST(AutoPlayPlanTest, TheNewStepKindsReadTheirFieldsAndDefaults) {
  // Two drive steps, one bare and one with its options given, tell the defaults from values that
  // were read.
  const char* doc = R"({"name": "a", "steps": [
      {"drag": "S", "push": [0.5, -1], "until": {"near": "Hook", "to": "Engine", "within": 0.3}},
      {"drive": "Car", "through": ["A", "B"]},
      {"drive": "Car", "through": ["A"], "within": 3, "speed": 8, "turning": 6},
      {"keep": "G", "by": "B", "between": [0.45, 0.55], "button": "Gear", "until": {"reads": "T", "text": "5 x"}}]})";
  auto stage = AutoPlayPlan::ParseStage(nlohmann::json::parse(doc), "test.json");
  ASSERT_TRUE(stage) << stage.ErrorMessage();
  const auto& steps = stage->steps;
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].kind, AutoPlayStep::Kind::Drag);
  EXPECT_EQ(steps[0].push, glm::vec2(0.5f, -1.0f));
  EXPECT_EQ(steps[0].Describe(), "drag S to (0.5, -1) until Hook is within 0.3 m of Engine");
  EXPECT_EQ(steps[1].route, (std::vector<std::string>{"A", "B"}));
  // The second step leaves these out, so they are the defaults: a reach of 2 m and a speed of 5,
  // with turning checked further down.
  EXPECT_FLOAT_EQ(steps[1].within, 2.0f);
  EXPECT_FLOAT_EQ(steps[1].speed, 5.0f);
  EXPECT_EQ(steps[1].Describe(), "drive Car through A, B (within 2 m)");
  EXPECT_FLOAT_EQ(steps[2].within, 3.0f);
  EXPECT_FLOAT_EQ(steps[2].speed, 8.0f);
  EXPECT_FLOAT_EQ(steps[1].turning, 5.0f);
  EXPECT_FLOAT_EQ(steps[2].turning, 6.0f);
  EXPECT_EQ(steps[3].kind, AutoPlayStep::Kind::Keep);
  // The control named by "by" ends up in the field called other.
  EXPECT_EQ(steps[3].other, "B");
  EXPECT_EQ(steps[3].button, "Gear");
  EXPECT_FLOAT_EQ(steps[3].low, 0.45f);
  EXPECT_FLOAT_EQ(steps[3].high, 0.55f);
  EXPECT_EQ(steps[3].Describe(), "keep G between 0.45 and 0.55 by B, pressing Gear until T reads \"5 x\"");
}

// A car as a player feels it: "Vertical" speeds it up (backwards below zero), released it rolls
// out, "Horizontal" turns it like front wheels would, the tighter the faster it rolls.
class AxisCar : public Behaviour {
public:
  float speed = 0.0f; // metres per second along the nose
  // Stays 0 unless the car has gone backwards.
  float slowest = 0.0f;
  void Update() override {
    const float dt = Time::DeltaTime();
    const float pedal = Input::GetAxis("Vertical");
    // Full pedal changes the speed by 6 m/s each second, between 4 m/s backwards and 10 m/s
    // forwards.
    speed = std::clamp(speed + pedal * 6.0f * dt, -4.0f, 10.0f);
    // Takes off at most 1 m/s per second and no more than is left, so the car comes to rest at 0
    // instead of swinging past it.
    if (pedal == 0.0f) speed -= std::clamp(speed, -1.0f * dt, 1.0f * dt); // rolls out
    slowest = std::min(slowest, speed);
    Transform& t = GetTransform();
    // Turning depends on speed: a standing car cannot turn, and in reverse the same stick swings
    // the nose the other way. At 5 m/s and full stick it is about 1.07 rad/s, or 61 degrees per
    // second.
    const float yawRate = speed / 2.7f * std::tan(glm::radians(30.0f) * Input::GetAxis("Horizontal"));
    t.SetRotation(glm::angleAxis(yawRate * dt, glm::vec3(0, 1, 0)) * t.Rotation());
    // Moved after turning, so the step goes along the new heading.
    t.SetPosition(t.Position() + t.Forward() * speed * dt);
  }
};

TEST_F(AutoPlayerTest, DriveSteersTheCarThroughEachMarkerBackingTowardsOneBehindIt) {
  GameObject& car = ActiveScene().CreateObject("Car");
  auto& axisCar = car.AddComponent<AxisCar>();
  GameObject& route = ActiveScene().CreateObject("Route");
  // The car starts at the origin facing +Z, so the first marker, at x = 3 and z = -8, is behind it
  // and on its right.
  const glm::vec3 markers[] = {{3, 0, -8}, {-6, 0, -14}, {4, 0, -4}};
  for (int i = 0; i < 3; ++i)
    tq::Scene::CreateChild(route, "M" + std::to_string(i)).GetTransform().SetPosition(markers[i]);
  struct Closest : Behaviour {
    const Transform* car = nullptr;
    std::vector<glm::vec3> points;
    // Starts far beyond the distances in this scene so that the first frame replaces it, with one
    // entry for each of the three markers.
    std::vector<float> nearest = std::vector<float>(3, 1e9f);
    float leftmost = 0.0f; // before the first marker is reached
    void Update() override {
      // Stops updating once the car has been within 1.5 m of the first marker, so leftmost
      // describes just the backing part.
      if (nearest[0] > 1.5f) leftmost = std::min(leftmost, car->Position().x);
      for (std::size_t i = 0; i < points.size(); ++i)
        nearest[i] = std::min(nearest[i], glm::length(car->Position() - points[i]));
    }
  };
  auto& closest = ActiveScene().CreateObject("Closest").AddComponent<Closest>();
  closest.car = &car.GetTransform();
  closest.points.assign(std::begin(markers), std::end(markers));
  PlaySteps(R"([{"drive": "Car", "through": ["Route/M0", "Route/M1", "Route/M2"], "within": 1.5, "timeout": 60}])",
            3000);
  EXPECT_EQ(player->GetState(), AutoPlayer::State::Finished) << AllLines();
  for (int i = 0; i < 3; ++i) EXPECT_LE(closest.nearest[i], 1.5f) << "marker " << i;
  EXPECT_LT(axisCar.slowest, -1.0f) << "the first marker lies behind the nose: it backs there";
  EXPECT_GT(closest.leftmost, -0.5f) << "backing to a marker behind on the right swings the tail right";
  // The 0.5 m on top of the radius is room to roll while stopping.
  EXPECT_LT(glm::length(car.GetTransform().Position() - markers[2]), 1.5f + 0.5f) << "it stops at the last one";
}

TEST_F(AutoPlayerTest, ADriveWaitsForAMarkerThatIsNotShownAndFailsNamingIt) {
  GameObject& car = ActiveScene().CreateObject("Car");
  car.AddComponent<AxisCar>();
  ActiveScene().CreateObject("A").GetTransform().SetPosition({0, 0, 3});
  GameObject& hidden = ActiveScene().CreateObject("B");
  hidden.GetTransform().SetPosition({0, 0, 20});
  hidden.SetActive(false);
  // The car gets through A at z = 3 and then finds B hidden. It has to wait there until the 3 s
  // are up rather than head for where B is.
  PlaySteps(R"([{"drive": "Car", "through": ["A", "B"], "timeout": 3}])", 400);
  EXPECT_EQ(player->GetState(), AutoPlayer::State::Failed);
  EXPECT_TRUE(Printed("failed after 3.0 s: marker 2 of 2 (B) is not shown")) << AllLines();
  EXPECT_LT(car.GetTransform().Position().z, 10.0f) << "it stopped instead of driving on blind";
}

TEST_F(AutoPlayerTest, ACheckpointTheGameTakesAwayAsTheCarComesThroughCountsAsPassed) {
  GameObject& car = ActiveScene().CreateObject("Car");
  car.AddComponent<AxisCar>();
  struct Checkpoint : Behaviour {
    const Transform* car = nullptr;
    GameObject* next = nullptr;
    void Update() override {
      // The marker goes away at 3 m, long before the 0.5 m at which the step itself would count it
      // as reached. Unlike the hidden marker in the test above, it was shown as the car came near,
      // so it must count as passed.
      if (glm::length(car->Position() - GetTransform().Position()) < 3.0f) {
        GetGameObject().SetActive(false);
        // The last checkpoint has none after it.
        if (next) next->SetActive(true);
      }
    }
  };
  GameObject& second = ActiveScene().CreateObject("B");
  second.GetTransform().SetPosition({0, 0, 16});
  second.AddComponent<Checkpoint>().car = &car.GetTransform();
  // Hidden until the first is passed, although the route names both from the start.
  second.SetActive(false);
  GameObject& first = ActiveScene().CreateObject("A");
  first.GetTransform().SetPosition({0, 0, 8});
  auto& gate = first.AddComponent<Checkpoint>();
  gate.car = &car.GetTransform();
  gate.next = &second;
  PlaySteps(R"([{"drive": "Car", "through": ["A", "B"], "within": 0.5, "timeout": 20}])", 1200);
  EXPECT_EQ(player->GetState(), AutoPlayer::State::Finished) << AllLines();
  // The second checkpoint, at z = 16, goes away at about z = 13, so 12 is well past the first and
  // just short of that point.
  EXPECT_GT(car.GetTransform().Position().z, 12.0f) << "it went on to the second once the first was gone";
}

TEST_F(AutoPlayerTest, ATouchUntilALabelSaysATermEndsWhateverTheLanguage) {
  MakeBox(*canvas, "Pedal", {300, 300}, {120, 120});
  GameObject& hint = MakeRect(*canvas, "Hint", {});
  hint.AddComponent<Text>().text = "Haken dran!"; // not English: the term is what counts
  auto& label = hint.AddComponent<LocalizedLabel>();
  label.Term = "Hint_Lower";
  struct Switch : Behaviour {
    LocalizedLabel* label = nullptr;
    int held = 0;
    void Update() override {
      // The term changes on the 15th held frame while the text stays as it is, so a match on the
      // text could not end the step. The count rises just while the button is down.
      if (Input::GetMouseButton(0) && ++held == 15) label->Term = "Hint_Lift";
    }
  };
  auto& change = ActiveScene().CreateObject("Switch").AddComponent<Switch>();
  change.label = &label;
  PlaySteps(R"([{"touch": "Canvas/Pedal", "until": {"says": "Canvas/Hint", "term": "Hint_Lift"}}])", 60);
  EXPECT_EQ(player->GetState(), AutoPlayer::State::Finished) << AllLines();
  // Two frames of room to notice the change and let go.
  EXPECT_LE(change.held, 17);
  EXPECT_TRUE(Printed("touch Canvas/Pedal until Canvas/Hint says Hint_Lift: done")) << AllLines();
}

TEST_F(AutoPlayerTest, DragKeepsAFingerOnTheStickPushedThatWayUntilTheConditionHolds) {
  GameObject& stick = MakeBox(*canvas, "Stick", {100, 100}, {300, 300});
  auto& joystick = stick.AddComponent<OnScreenJoystick>();
  // Axes of its own, so the push has to arrive on the axes this stick names and not on the usual
  // pair.
  joystick.horizontalAxis = "CraneHorizontal";
  joystick.verticalAxis = "CraneVertical";
  struct Boom : Behaviour {
    float highest = 0.0f, lowest = 0.0f;
    void Update() override {
      const float v = Input::GetAxis("CraneVertical");
      highest = std::max(highest, v);
      lowest = std::min(lowest, v);
      // At full push the hook sinks 0.05 per frame, so it comes within 0.1 of y = -1 after about
      // 18 frames.
      GetTransform().SetPosition(GetTransform().Position() + glm::vec3(0, v * 0.05f, 0));
    }
  };
  GameObject& hook = ActiveScene().CreateObject("Hook");
  auto& boom = hook.AddComponent<Boom>();
  ActiveScene().CreateObject("Engine").GetTransform().SetPosition({0, -1, 0});
  PlaySteps(R"([{"drag": "Canvas/Stick", "push": [0, -1], "until": {"near": "Hook", "to": "Engine", "within": 0.1}}])",
            200);
  EXPECT_EQ(player->GetState(), AutoPlayer::State::Finished) << AllLines();
  EXPECT_NEAR(boom.lowest, -1.0f, 0.02f) << "a full push down";
  // Compared exactly: a finger that wandered above the centre, even while landing or lifting,
  // would show here.
  EXPECT_EQ(boom.highest, 0.0f);
  EXPECT_NEAR(hook.GetTransform().Position().y, -1.0f, 0.11f) << "let go as soon as the hook got there";
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(presses[0], glm::vec2(250, 250)) << "the finger lands on the stick's centre";
  EXPECT_FALSE(joystick.IsHeld());
  // The axis falls back to 0 once the finger is off.
  EXPECT_EQ(Input::GetAxis("CraneVertical"), 0.0f);
}

// A needle that rises while its control is held and falls when it is not; after a second inside
// 0.4..0.6 a gear button shows, and its clicks count on a label.
struct Needle : Behaviour {
  Slider* needle = nullptr;
  Button* pedal = nullptr;
  GameObject* gear = nullptr;
  Text* count = nullptr;
  // Seconds spent in the window without a break; leaving it or pressing the gear starts the count
  // again.
  float inside = 0.0f;
  // Start values the wrong way round, so the first recorded sample sets both.
  float lowest = 1.0f, highest = 0.0f;
  int gears = 0;
  // Holds off the records until the needle first gets into the window, since where it starts does
  // not count.
  bool entered = false;
  void Update() override {
    const float dt = Time::DeltaTime();
    // It rises 0.4 per second while held and falls 0.3 otherwise, so no single press keeps it in
    // place.
    needle->SetValue(needle->Value() + dt * (pedal->IsHeld() ? 0.4f : -0.3f));
    const float v = needle->Value();
    // Wider than the 0.45 to 0.55 the step asks for. Rising at 0.4 per second the needle crosses
    // the 0.05 between them in 0.125 s, which is the time the player has to react.
    if (v >= 0.4f && v <= 0.6f) {
      entered = true;
      inside += dt;
    } else {
      inside = 0.0f;
    }
    if (entered && gears < 3) { // the third gear ends the step: after it nobody holds the control
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
    // The button then stays up until it is clicked, even if the needle leaves the window
    // meanwhile.
    if (inside >= 1.0f && !gear->ActiveSelf()) gear->SetActive(true);
  }
};

TEST_F(AutoPlayerTest, KeepHoldsASliderInItsWindowAndPressesTheButtonWheneverItShows) {
  GameObject& gauge = MakeBox(*canvas, "Needle", {100, 600}, {600, 40});
  auto& slider = gauge.AddComponent<Slider>();
  GameObject& pedalBox = MakeBox(*canvas, "Pedal", {900, 100}, {200, 200});
  auto& pedal = pedalBox.AddComponent<Button>();
  GameObject& gear = MakeBox(*canvas, "Gear", {600, 100}, {200, 200});
  GameObject& label = MakeRect(*canvas, "Count", {});
  auto& count = label.AddComponent<Text>();
  count.text = "0 x";
  auto& needle = ActiveScene().CreateObject("Needle").AddComponent<Needle>();
  // Each press hides the button and clears the time, so the next one needs another full second in
  // the window. The label turns to "3 x" on the third, which is what ends the step.
  gear.AddComponent<Button>().onClick.AddListener([&] {
    ++needle.gears;
    needle.inside = 0.0f;
    gear.SetActive(false);
    count.SetText(std::to_string(needle.gears) + " x");
  });
  gear.SetActive(false);
  needle.needle = &slider;
  needle.pedal = &pedal;
  needle.gear = &gear;
  needle.count = &count;
  // The full path tells the slider apart from the scene object that is also called Needle.
  PlaySteps(R"([{"keep": "Canvas/Needle", "between": [0.45, 0.55], "by": "Canvas/Pedal", "button": "Canvas/Gear",
                 "until": {"reads": "Canvas/Count", "text": "3 x"}, "timeout": 20}])",
            900);
  EXPECT_EQ(player->GetState(), AutoPlayer::State::Finished) << AllLines();
  EXPECT_EQ(needle.gears, 3);
  EXPECT_GE(needle.lowest, 0.4f) << "once in the window it never fell out";
  EXPECT_LE(needle.highest, 0.6f);
  EXPECT_FALSE(pedal.IsHeld()) << "the finger is off the control at the end";
}

TEST_F(AutoPlayerTest, KeepWithoutTheControlShownFailsSayingWhatTheSliderReads) {
  GameObject& gauge = MakeBox(*canvas, "Needle", {100, 600}, {600, 40});
  gauge.AddComponent<Slider>().value = 0.25f;
  // The control and the panel below both exist but are hidden: the one cannot be held and the
  // condition on the other cannot come true, and the message has to name the control.
  MakeBox(*canvas, "Pedal", {900, 100}, {200, 200}).SetActive(false);
  MakeRect(*canvas, "Done", {}).SetActive(false);
  PlaySteps(R"([{"keep": "Canvas/Needle", "between": [0.45, 0.55], "by": "Canvas/Pedal",
                 "until": {"shown": "Canvas/Done"}, "timeout": 0.3}])",
            40);
  EXPECT_EQ(player->GetState(), AutoPlayer::State::Failed);
  EXPECT_TRUE(Printed("failed after 0.3 s: Canvas/Pedal is not shown")) << AllLines();
}

TEST(AutoPlayPlanTest, BadStagesAreRefusedNamingTheFileAndPath) {
  // A document with its expected file, path and reason. The mission row is marked not playable so
  // that its empty steps are allowed and the mission number is what gets refused.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"name": "a", "steps": [{"press": "X", "tap": "Y"}]})", "test.json: /steps/0: needs exactly one action"},
      {R"({"name": "a", "steps": [{"press": ""}]})", "test.json: /steps/0/press: must be a non-empty text"},
      {R"({"name": "a", "steps": [{"key": "NoSuchKey"}]})", "test.json: /steps/0/key: 'NoSuchKey' is not a key name"},
      {R"({"name": "a", "steps": [{"wait": 1, "timeout": -1}]})", "test.json: /steps/0/timeout: must be more than 0"},
      {R"({"name": "a", "steps": [{"walk": "P"}]})", "test.json: /steps/0/to: must be a non-empty text"},
      {R"({"name": "a", "steps": []})", "test.json: /steps: a playable stage needs steps"},
      {R"({"name": "a", "mission": -1, "playable": false, "steps": []})", "test.json: /mission: must be a mission"},
      {R"({"steps": [{"wait": 1}]})", "test.json: /name: must be a non-empty text"},
      {R"({"name": "a", "steps": [{"wait": 1, "optional": 1}]})",
       "test.json: /steps/0/optional: must be true or false"},
      {R"({"name": "a", "steps": [{"touch": "P"}]})", "test.json: /steps/0: a touch needs \"seconds\" or \"until\""},
      {R"({"name": "a", "steps": [{"touch": "P", "until": {"shown": "A", "hidden": "B"}}]})",
       "test.json: /steps/0/until: needs exactly one of shown, hidden, near, reads, says"},
      {R"({"name": "a", "steps": [{"key": "W", "until": {"near": "A"}}]})",
       "test.json: /steps/0/until/to: must be a non-empty text"},
      {R"({"name": "a", "steps": [{"tap": "P", "until": {"reads": "A"}}]})",
       "test.json: /steps/0/until/text: must be a non-empty text"},
      {R"({"name": "a", "steps": [{"drag": "S", "seconds": 1}]})", "test.json: /steps/0/push: must be two numbers"},
      {R"({"name": "a", "steps": [{"drag": "S", "push": [2, 0], "seconds": 1}]})",
       "test.json: /steps/0/push: must be two numbers from -1 to 1"},
      {R"({"name": "a", "steps": [{"drag": "S", "push": [0, 0], "seconds": 1}]})",
       "test.json: /steps/0/push: must push the stick some way"},
      {R"({"name": "a", "steps": [{"drag": "S", "push": [0, 1]}]})",
       "test.json: /steps/0: a drag needs \"seconds\" or \"until\""},
      {R"({"name": "a", "steps": [{"drive": "Car"}]})",
       "test.json: /steps/0/through: must be a list of non-empty texts"},
      {R"({"name": "a", "steps": [{"drive": "Car", "through": []}]})",
       "test.json: /steps/0/through: must be a list of non-empty texts"},
      {R"({"name": "a", "steps": [{"drive": "Car", "through": ["A", ""]}]})",
       "test.json: /steps/0/through: must be a list of non-empty texts"},
      {R"({"name": "a", "steps": [{"drive": "Car", "through": ["A"], "speed": 0}]})",
       "test.json: /steps/0/speed: must be more than 0"},
      {R"({"name": "a", "steps": [{"keep": "G", "by": "B", "between": [0.4, 0.6]}]})",
       "test.json: /steps/0: a keep needs \"until\""},
      {R"({"name": "a", "steps": [{"keep": "G", "between": [0.4, 0.6], "until": {"shown": "D"}}]})",
       "test.json: /steps/0/by: must be a non-empty text"},
      {R"({"name": "a", "steps": [{"keep": "G", "by": "B", "between": [0.6, 0.4], "until": {"shown": "D"}}]})",
       "test.json: /steps/0/between: the low end must be below the high end"},
      {R"({"name": "a", "steps": [{"keep": "G", "by": "B", "between": [0.4], "until": {"shown": "D"}}]})",
       "test.json: /steps/0/between: must be two numbers from 0 to 1"},
      {R"({"name": "a", "steps": [{"touch": "P", "until": {"says": "A"}}]})",
       "test.json: /steps/0/until/term: must be a non-empty text"},
  };
  for (const auto& [doc, error] : cases) {
    // Prints the document with a failure, as the rows have no names of their own.
    SCOPED_TRACE(doc);
    auto stage = AutoPlayPlan::ParseStage(nlohmann::json::parse(doc), "test.json");
    ASSERT_FALSE(stage);
    EXPECT_NE(stage.ErrorMessage().find(error), std::string::npos) << stage.ErrorMessage();
  }
}

TEST(AutoPlayPlanTest, APlanThatPressesAForbiddenTermOrListsBadlyIsRefused) {
  // Rules that go beyond a single stage: a forbidden term may be pressed neither by a step nor
  // through the dismiss list, and the stage files have to be there.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"stages": ["Stage.json"], "neverPress": ["UI_SkipMission"]})",
       "Stage.json: /steps/1/press: \"UI_SkipMission\" is one of the plan's neverPress terms"},
      {R"({"stages": ["Stage.json"], "failWhenShown": "HUD/FailedPanel"})",
       "Plan.json: /failWhenShown: must be a list of non-empty texts"},
      {R"({"stages": ["Stage.json"], "neverPress": ["UI_GiveUp"], "dismiss": ["UI_GiveUp"]})",
       "Plan.json: /dismiss: \"UI_GiveUp\" is one of the plan's neverPress terms"},
      {R"({"stages": []})", "Plan.json: /stages: must be a list of stage files"},
      {R"({"stages": ["Missing.json"]})", "Missing.json"},
  };
  for (const auto& [plan, error] : cases) {
    SCOPED_TRACE(plan);
    // A new folder for each row, so Missing.json really is missing and nothing carries over.
    tq::test::TempFolder folder;
    // The temporary stream closes at the end of the statement, so the file is complete before Load
    // reads it.
    std::ofstream(folder.Path() / "Plan.json") << plan;
    // The same stage goes with each plan. Its second step presses UI_SkipMission, which is index 1
    // in the path and wrong just where the plan forbids it.
    std::ofstream(folder.Path() / "Stage.json")
        << R"({"name": "a", "steps": [{"press": "UI_GotIt"}, {"press": "UI_SkipMission"}]})";
    auto loaded = AutoPlayPlan::Load(folder.Path() / "Plan.json");
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.ErrorMessage().find(error), std::string::npos) << loaded.ErrorMessage();
  }
}

TEST(AutoPlayPlanTest, ARunGoesOnFromTheStoredMissionAndPlaysTheFrontEndOnlyWhenItStartsThere) {
  AutoPlayPlan plan;
  // A front end whose last step has the placeholder {card}, then missions 0 to 2 with a card each.
  for (const char* doc :
       {R"({"name": "front end", "startScene": "Splash", "steps": [{"press": "FE_Play"}, {"press": "{card}"}]})",
        R"({"name": "A", "mission": 0, "card": "Mission_A", "steps": [{"wait": 1}]})",
        R"({"name": "B", "mission": 1, "card": "Mission_B", "steps": [{"wait": 1}]})",
        R"({"name": "C", "mission": 2, "card": "Mission_C", "steps": [{"wait": 1}]})"}) {
    auto stage = AutoPlayPlan::ParseStage(nlohmann::json::parse(doc), "test.json");
    ASSERT_TRUE(stage) << stage.ErrorMessage();
    plan.stages.push_back(std::move(stage.Value()));
  }
  struct Case {
    const char* scene;
    int from;
    std::vector<std::string> stages;
    const char* card; // what the front end's level choice presses
  };
  // From 2 in Splash, missions 0 and 1 drop out and the placeholder becomes C's card. Starting in
  // Garage drops the front end, whose startScene is Splash, and 7 lies past the last mission.
  const Case cases[] = {
      {"Splash", 0, {"front end", "A", "B", "C"}, "Mission_A"},
      {"Splash", 2, {"front end", "C"}, "Mission_C"},
      {"Garage", 1, {"B", "C"}, nullptr},
      {"Splash", 7, {"front end"}, ""}, // nothing left to play: the choice has no card to press
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " from " + std::to_string(c.from));
    const AutoPlayPlan run = plan.ForRun(c.scene, c.from);
    std::vector<std::string> names;
    for (const auto& stage : run.stages) names.push_back(stage.name);
    EXPECT_EQ(names, c.stages);
    // nullptr means the run has no front end, so there is no level choice to look at; the empty
    // text is a real expectation.
    if (c.card) {
      EXPECT_EQ(run.stages.front().steps[1].target, c.card);
    }
  }
  EXPECT_EQ(plan.stages.front().steps[1].target, "{card}") << "the plan itself is left as it was";
}

TEST(AutoPlayPlanTest, TheShippedPlaythroughLoads) {
  // Reads the real content from the source tree, so a mistake in a shipped stage file fails here.
  auto plan = AutoPlayPlan::Load(std::filesystem::path(TORQWAY_SOURCE_DIR) / "content" / AutoPlayPlan::kFile);
  ASSERT_TRUE(plan) << plan.ErrorMessage();
  ASSERT_GE(plan->stages.size(), 2u);
  EXPECT_FALSE(plan->stages.front().mission) << "the front end comes first";
  // Then every mission once, in play order, each with the card that opens it.
  ASSERT_EQ(plan->stages.size(), 11u);
  // Mission numbers start at 0 and stage 0 is the front end, so stage 1 holds mission 0 and stage
  // 10 holds mission 9. Adding a mission also means raising the count of 11 above.
  for (std::size_t i = 1; i < plan->stages.size(); ++i) {
    ASSERT_TRUE(plan->stages[i].mission) << plan->stages[i].name;
    EXPECT_EQ(*plan->stages[i].mission, static_cast<int>(i) - 1) << plan->stages[i].name;
    EXPECT_EQ(plan->stages[i].card, "Mission_" + plan->stages[i].name);
  }
}

} // namespace
