/*
 * Plays the Cinema scene from the source tree's content folder frame by frame and checks what a
 * viewer would see: the timeline's car, door and beacon, the camera blends, and the labels in each
 * language. The fixture adds the systems to the world before it runs the scene, then steps once,
 * so a test starts on a scene that has already had a frame. Input goes in as clicks on the scene's
 * own buttons, and results are read back from components.
 */
#include "engine/app/App.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraSwitcher.h"
#include "engine/camera/CameraSystem.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/io/Resources.h"
#include "engine/io/SceneLoader.h"
#include "engine/localization/Localization.h"
#include "engine/localization/LocalizedLabel.h"
#include "engine/timeline/TimelinePlayer.h"
#include "engine/timeline/TimelineSystem.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"
#include "tests/engine/ui/UiFixture.h"

namespace tq::test {
namespace {

// The shipped "Cinema" scene, run headless with every system it uses.
class CinemaSceneTest : public UiFixture {
protected:
  CinemaSceneTest() {
    RegisterEngineTypes();
    // The content root is shared static state, so the old value is kept before it is replaced and
    // the destructor puts it back for later tests in the same process.
    m_previousRoot = Resources::ContentRoot();
    Resources::SetContentRoot(std::filesystem::path(TORQWAY_SOURCE_DIR) / "content");
    Localization::Reset();
    // The systems join the world before RunScene, so the scene's components have them from their
    // first frame.
    world.AddSystem(timelines, SystemRank::Timeline);
    world.AddSystem(tweens, SystemRank::Tween);
    world.AddSystem(cameras, SystemRank::Cameras);
    auto scene =
        SceneLoader::LoadFile(std::filesystem::path(TORQWAY_SOURCE_DIR) / "content/scenes/Cinema.json", "Cinema", -1);
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed load
    // is recorded here and the if below keeps the missing scene from being moved out.
    EXPECT_TRUE(scene.Ok()) << scene.ErrorMessage();
    if (scene.Ok()) world.RunScene(std::move(scene.Value()));
    Step();
  }
  ~CinemaSceneTest() override {
    // The objects go first, while the systems they work with are still registered. The world
    // belongs to the base class and outlives these member systems, so each one has to be taken out
    // before it is destroyed.
    world.DestroyAll();
    world.RemoveSystem(cameras);
    world.RemoveSystem(tweens);
    world.RemoveSystem(timelines);
    Localization::Reset();
    Resources::SetContentRoot(m_previousRoot);
  }
  GameObject& Object(const std::string& path) {
    GameObject* go = world.Find(path);
    EXPECT_NE(go, nullptr) << path;
    return *go;
  }
  CameraBrain& Brain() { return *Object("Main Camera").GetComponent<CameraBrain>(); }
  void Press(const std::string& path) { Click(CentreOf(Object(path))); }

  TimelineSystem timelines;
  TweenSystem tweens;
  CameraSystem cameras;

private:
  std::filesystem::path m_previousRoot;
};

TEST_F(CinemaSceneTest, TheTimelineDrivesTheCarInOpensTheDoorAndBlinksTheBeacon) {
  GameObject& car = Object("Car");
  GameObject& door = Object("Bay/Door");
  const float doorClosed = 0.0f;                              // as placed in the scene
  EXPECT_NEAR(car.GetTransform().Position().z, 13.0f, 1e-3f); // waiting outside
  GameObject& glow = Object("Bay/Beacon").GetTransform().Find("Glow")->GetGameObject();
  int beaconChanges = 0;
  // Starting from false means a glow already lit on the first step counts as a change. Switching
  // on and switching off count separately, so the ten changes asked for below are about five
  // blinks.
  bool beaconWas = false;
  float doorHighest = doorClosed;
  for (int i = 0; i < 400; ++i) {
    Step();
    if (glow.ActiveSelf() != beaconWas) {
      ++beaconChanges;
      beaconWas = glow.ActiveSelf();
    }
    // The peak has to be kept during the run: the door is closed again at the end, so its final
    // height could not show that it ever opened.
    doorHighest = std::max(doorHighest, door.GetTransform().LocalPosition().y);
  }
  EXPECT_NEAR(car.GetTransform().Position().z, 0.9f, 1e-3f); // parked in the bay
  EXPECT_NEAR(car.GetTransform().Position().x, 0.2f, 1e-3f);
  EXPECT_NEAR(doorHighest - doorClosed, 2.85f, 1e-3f);                   // opened all the way...
  EXPECT_NEAR(door.GetTransform().LocalPosition().y, doorClosed, 1e-3f); // ...and closed again
  EXPECT_GE(beaconChanges, 10);
  EXPECT_FALSE(Object("Director").GetComponent<TimelinePlayer>()->IsPlaying());
}

TEST_F(CinemaSceneTest, TheSwitchButtonBlendsToTheNextCameraInTheChosenStyle) {
  EXPECT_EQ(Brain().ActiveVirtualCamera()->GetGameObject().Name(), "WideCam");
  Press("HUD/Buttons/Style"); // ease in and out -> ease in
  EXPECT_EQ(Brain().DefaultBlend.style, CameraBlendStyle::EaseIn);
  // The term shows that the button picked the right key, and the text shows that the label was
  // translated again after the term changed.
  EXPECT_EQ(Object("HUD/Buttons/Style/Label").GetComponent<LocalizedLabel>()->Term, "Blend_EaseIn");
  EXPECT_EQ(Object("HUD/Buttons/Style/Label").GetComponent<Text>()->GetText(), "Ease in");
  Press("HUD/Buttons/Switch");
  EXPECT_EQ(Brain().ActiveVirtualCamera()->GetGameObject().Name(), "CloseCam");
  // The active camera changes at once while the picture is still blending towards it, so both
  // checks hold right after the press. The 110 steps that follow are enough to finish the blend.
  EXPECT_TRUE(Brain().IsBlending());
  Step(110);
  EXPECT_FALSE(Brain().IsBlending());
  Press("HUD/Buttons/Switch");
  EXPECT_EQ(Brain().ActiveVirtualCamera()->GetGameObject().Name(), "OrbitCam");
  // The third press wraps round, giving the cycle WideCam, CloseCam, OrbitCam, WideCam.
  Press("HUD/Buttons/Switch");
  EXPECT_EQ(Brain().ActiveVirtualCamera()->GetGameObject().Name(), "WideCam");
}

TEST_F(CinemaSceneTest, TheLanguageRowSwitchesEveryLabelArabicIncluded) {
  const Text& greeting = *Object("HUD/Greeting/Label").GetComponent<Text>();
  const Text& door = *Object("HUD/Buttons/Door/Label").GetComponent<Text>();
  // Each row pairs the name of a language button, the last part of its scene path, with the text
  // the door label must then show. English comes last, so its row has to bring back a text that
  // other languages have replaced.
  const struct {
    const char* button;
    const char* door;
  } rows[] = {{"Spanish", "Puerta"}, {"French", "Porte"}, {"German", "Tür"}, {"Russian", "Дверь"}, {"English", "Door"}};
  for (const auto& row : rows) {
    Press(std::string("HUD/Languages/") + row.button);
    EXPECT_EQ(door.GetText(), row.door) << row.button;
  }
  Press("HUD/Languages/Arabic");
  // Every label holds joined presentation forms, no letters in their logical form; "al-bab" (the
  // door) reads from the right: alef, initial lam, medial beh, final alef, lone beh.
  EXPECT_EQ(Localization::CurrentName(), "Arabic");
  for (const Text* label : {&greeting, &door}) {
    // The text is decoded to whole code points because the range check below is on characters, and
    // single UTF-8 bytes would say nothing about them.
    const std::u32string shown = Utf8::Decode(label->GetText());
    EXPECT_FALSE(shown.empty());
    for (char32_t c : shown) EXPECT_FALSE(c >= 0x0621 && c <= 0x064A) << label->GetGameObject().Name();
  }
  // The literal lists the characters from left to right as drawn, so it begins with the word's
  // last letter, U+FE8F, and ends with its first, U+FE8D. Text left in reading order would fail
  // here even with every letter joined correctly.
  EXPECT_EQ(Utf8::Decode(door.GetText()), U"\uFE8F\uFE8E\uFE92\uFEDF\uFE8D");
}

} // namespace
} // namespace tq::test
