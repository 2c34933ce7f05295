// The main menu: the sound switch and its key, play through the loading panel, the links, the
// language panel of the first start, and Escape asking before the game quits.

#include "game/frontend/MainMenu.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"
#include "engine/ui/Toggle.h"
#include "game/frontend/ButtonNavigator.h"
#include "tests/game/frontend/FrontendFixture.h"

namespace game_test {
namespace {

// Drives the menu by clicks, keys and the sound switch, and reads the effects from preferences,
// the audio volume, the log and the visible panels. "Mute" and "First" are kept in the
// preferences, so a second Start() in the same test sees what the first one wrote. The listener's
// volume is static and would carry over into other tests, which is why the destructor sets it back
// to 1.
class MainMenuTest : public FrontendFixture {
protected:
  ~MainMenuTest() override { tq::AudioListener::SetVolume(1.0f); }
  tq::Toggle& Switch() { return Get<tq::Toggle>("UI/Sound/Switch"); }
};

TEST_F(MainMenuTest, FirstStartWritesMuteAsTwoAndPlaysSound) {
  // Any volume other than 1 would do here: it shows that the start sets the volume and does not
  // just find it right.
  tq::AudioListener::SetVolume(0.3f);
  Start("Menu");
  EXPECT_EQ(Pref("Mute"), 2);
  EXPECT_EQ(tq::AudioListener::Volume(), 1.0f);
  EXPECT_TRUE(Switch().IsOn());
  EXPECT_EQ(log.Count("Screen: Torqway Main Menu"), 1);
}

TEST_F(MainMenuTest, TheStoredSwitchIsAppliedAgainAtStart) {
  struct Case {
    int stored;
    float volume;
    bool on;
  };
  // Stored 1 means muted and 2 means sound on. 7 is neither, so the volume set before the start
  // stays and the switch shows on.
  for (const Case c : {Case{1, 0.0f, false}, Case{2, 1.0f, true}, Case{7, 0.5f, true}}) {
    SCOPED_TRACE(c.stored);
    tq::PlayerPrefs::SetInt("Mute", c.stored);
    // Set again for each case, since the one before may have changed it. 0.5 differs from both 0
    // and 1, so an untouched volume can be told from an applied one.
    tq::AudioListener::SetVolume(0.5f);
    Start("Menu");
    EXPECT_EQ(tq::AudioListener::Volume(), c.volume);
    EXPECT_EQ(Switch().IsOn(), c.on);
    EXPECT_EQ(Pref("Mute"), c.stored) << "an unknown value is left alone";
  }
}

TEST_F(MainMenuTest, TurningTheSwitchMutesAndUnmutesAndIsRemembered) {
  Start("Menu");
  Object("UI/LanguagePanel").SetActive(false);
  // The switch is on while sound plays, so the first flip mutes and stores 1, and the second
  // stores 2.
  Switch().Flip();
  EXPECT_EQ(tq::AudioListener::Volume(), 0.0f);
  EXPECT_EQ(Pref("Mute"), 1);
  Switch().Flip();
  EXPECT_EQ(tq::AudioListener::Volume(), 1.0f);
  EXPECT_EQ(Pref("Mute"), 2);
}

TEST_F(MainMenuTest, PlayShowsTheLoadingPanelAndOpensTheLevelList) {
  Start("Menu");
  // Play has to bring the time scale back to 1, even from a game that was nearly stopped.
  tq::Time::SetTimeScale(0.001f);
  Click("UI/Menu/Play");
  EXPECT_EQ(tq::Time::TimeScale(), 1.0f);
  EXPECT_TRUE(Shown("UI/Loading"));
  Click("UI/Menu/Play"); // a second press starts nothing more
  ASSERT_TRUE(StepUntil([&] { return RunningSceneName() == "LevelSelection"; }, 60));
  EXPECT_EQ(log.Count("Screen: LevelSelection"), 0) << "not started yet";
  // The wait ends as soon as the scene's name changes, before its start has logged. One more frame
  // runs that start, and a count of 1 also shows that the second press loaded nothing twice.
  Step(1, kDt);
  EXPECT_EQ(log.Count("Screen: LevelSelection"), 1);
}

TEST_F(MainMenuTest, TheLinksOpenThroughTheSystemOpener) {
  Start("Menu");
  Click("UI/Menu/Privacy");
  Click("UI/Menu/More");
  ASSERT_EQ(opened.size(), 2u);
  // Searching backwards from position 0 can match only at the very start, so this is a test for
  // the prefix.
  EXPECT_EQ(opened[0].rfind("https://", 0), 0u) << opened[0];
  EXPECT_NE(opened[1].find("/store/apps/developer"), std::string::npos) << opened[1];
}

TEST_F(MainMenuTest, TheLanguagePanelOpensOnlyOnTheVeryFirstStart) {
  Start("Menu");
  EXPECT_TRUE(Shown("UI/LanguagePanel"));
  EXPECT_EQ(Pref("First"), 1);
  Start("Menu");
  EXPECT_FALSE(Shown("UI/LanguagePanel"));
}

TEST_F(MainMenuTest, EscapeAsksBeforeQuittingAndNoKeepsTheGameRunning) {
  Start("Menu");
  Press(tq::Key::Escape); // first closes the language panel of the first start
  EXPECT_FALSE(Shown("UI/LanguagePanel"));
  EXPECT_FALSE(Shown("UI/QuitPanel"));
  Press(tq::Key::Escape);
  EXPECT_TRUE(Shown("UI/QuitPanel"));
  EXPECT_FALSE(world.QuitRequested());
  Press(tq::Key::Escape); // Escape again is "no"
  EXPECT_FALSE(Shown("UI/QuitPanel"));
  // The third Escape closed the question, so a fourth has to open it again before Yes can be
  // clicked.
  Press(tq::Key::Escape);
  Click("UI/QuitPanel/Box/Yes");
  EXPECT_TRUE(world.QuitRequested());
}

TEST_F(MainMenuTest, ArrowsMoveTheFocusAndEnterPressesTheFocusedButton) {
  tq::PlayerPrefs::SetInt("First", 1); // no language panel
  Start("Menu");
  auto& navigator = Get<ButtonNavigator>("UI");
  EXPECT_EQ(navigator.Focused(), nullptr);
  EXPECT_FALSE(Shown("UI/FocusFrame")) << "no frame before a key is used";
  Press(tq::Key::DownArrow);
  ASSERT_NE(navigator.Focused(), nullptr);
  EXPECT_EQ(navigator.Focused()->GetGameObject().Name(), "Play") << "the first focus is the top button";
  EXPECT_TRUE(Shown("UI/FocusFrame"));
  // The first press only gave Play the focus. These four move it on, from Play to Language.
  for (int i = 0; i < 4; ++i) Press(tq::Key::DownArrow);
  EXPECT_EQ(navigator.Focused()->GetGameObject().Name(), "Language");
  Press(tq::Key::Return);
  EXPECT_TRUE(Shown("UI/LanguagePanel"));
  Press(tq::Key::DownArrow);
  EXPECT_EQ(navigator.Focused()->GetGameObject().GetTransform().Parent()->GetGameObject().Name(), "Box")
      << "an open panel keeps the focus inside it";
}

} // namespace
} // namespace game_test
