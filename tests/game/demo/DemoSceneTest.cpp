/*
 * Loads the demo scene from its content file and works its HUD the way a finger or a click would.
 * The fixture registers the component types, fixes the screen size, loads the scene and steps
 * once. The tests then find objects by path, inject input at their screen positions and check what
 * changed on the marker, the outline or the layout. Renaming an object in the scene file therefore
 * breaks the tests that look it up.
 */
#include "engine/io/SceneLoader.h"
#include "engine/localization/LocalizationTypes.h"
#include "engine/render/OutlineEffect.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/Button.h"
#include "engine/ui/OnScreenJoystick.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "game/demo/DemoMarker.h"
#include "game/demo/DemoTypes.h"
#include "tests/engine/ui/UiFixture.h"

namespace tq::test {
namespace {

// The demo scene as shipped, run headless at the screenshot's size.
class DemoSceneTest : public UiFixture {
protected:
  DemoSceneTest() {
    // The types are registered before the file is read, so that the loader can create the
    // components it names.
    RegisterRenderTypes();
    RegisterDemoTypes();
    RegisterLocalizationTypes();
    Screen::Set(640, 360, 96.0f);
    SceneLoader::Errors errors;
    auto scene = SceneLoader::LoadFile(std::filesystem::path(TORQWAY_SOURCE_DIR) / "content/scenes/Demo.json", "Demo",
                                       -1, &errors);
    EXPECT_TRUE(scene.Ok()) << scene.ErrorMessage();
    // EXPECT_TRUE does not stop the constructor, so the result is tested again before its value is
    // taken.
    if (scene.Ok()) world.RunScene(std::move(scene.Value()));
    Step();
  }
  GameObject& Object(const std::string& path) {
    GameObject* go = world.Find(path);
    EXPECT_NE(go, nullptr) << path;
    return *go;
  }
  glm::vec3 MarkerPosition() { return Object("Marker").GetTransform().Position(); }
};

TEST_F(DemoSceneTest, StickMovesTheMarkerAndTheButtonBringsItBack) {
  const glm::vec3 start = MarkerPosition();
  const glm::vec2 stick = CentreOf(Object("HUD/Joystick"));
  const int finger = FingerDown(stick);
  FingerMove(finger, stick + glm::vec2(0, 200)); // full forward
  Step(30);
  FingerUp(finger, stick + glm::vec2(0, 200));
  EXPECT_GT(MarkerPosition().z, start.z + 0.5f);
  EXPECT_NEAR(MarkerPosition().x, start.x, 1e-4);
  // Lifting the finger has to bring the stick back to zero, or the marker would go on moving.
  EXPECT_EQ(Object("HUD/Joystick").GetComponent<OnScreenJoystick>()->Value(), glm::vec2(0.0f));

  Click(CentreOf(Object("HUD/ResetButton")));
  EXPECT_NEAR(MarkerPosition().z, start.z, 1e-5);
}

TEST_F(DemoSceneTest, SliderSetsTheMarkerSpeedAndTheSwitchTheHighlight) {
  const Rect track = ScreenRectOf(Object("HUD/Panel/Speed/Handle Area"));
  Click({track.Max().x + 3.0f, track.Center().y}); // past the handle's travel, still on the slider
  // A click beyond the handle's travel is held at the end of the track, so the speed becomes the
  // slider's maximum of 5.
  EXPECT_FLOAT_EQ(Object("Marker").GetComponent<::DemoMarker>()->speed, 5.0f);

  auto* outline = Object("Tyre").GetComponent<OutlineEffect>();
  ASSERT_TRUE(outline->Enabled());
  Click(CentreOf(Object("HUD/Panel/Highlight")));
  EXPECT_FALSE(outline->Enabled());
  EXPECT_FALSE(Object("HUD/Panel/Highlight").GetComponent<Toggle>()->isOn);
}

TEST_F(DemoSceneTest, HudFitsTheSmallScreenWithoutOverlaps) {
  const Rect screen{0, 0, 640, 360};
  const char* widgets[] = {"HUD/Title", "HUD/Info", "HUD/Panel", "HUD/ResetButton", "HUD/Joystick"};
  for (const char* a : widgets) {
    const Rect r = ScreenRectOf(Object(a));
    // Cutting a rectangle to the screen leaves it unchanged only when it lies wholly inside.
    EXPECT_EQ(r.Intersect(screen), r) << a << " lies inside the screen";
    for (const char* b : widgets)
      if (a != b) {
        EXPECT_TRUE(r.Intersect(ScreenRectOf(Object(b))).Empty()) << a << " overlaps " << b;
      }
  }
}

} // namespace
} // namespace tq::test
