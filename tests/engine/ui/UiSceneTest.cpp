/*
 * Loads small scenes from JSON text and checks that UI components come out configured, wired to
 * each other and usable through real pointer input. The first test runs the loaded scene in the
 * headless world, reads fields and rectangles, then clicks and drags at pixel positions worked out
 * from the JSON, so a change to a rectangle in the text means changing the matching coordinates.
 * Its steps share one world and build on each other. The second test stays at the loader and
 * checks the errors for a scene that must be refused.
 */
#include "engine/io/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/OnScreenJoystick.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/ui/UiFixture.h"

#include <nlohmann/json.hpp>

namespace tq::test {
namespace {

using nlohmann::json;

// A small HUD as a scene file would carry it.
constexpr const char* kHud = R"({
  "name": "Hud",
  "objects": [
    { "name": "Target" },
    { "name": "Canvas", "components": [ { "type": "RectTransform" }, { "type": "Canvas", "sortingOrder": 2 } ],
      "children": [
        { "name": "Panel",
          "components": [
            { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
            { "type": "CanvasGroup", "alpha": 0.5, "interactable": true } ],
          "children": [
            { "name": "Go",
              "components": [
                { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                  "anchoredPosition": [100, 100], "sizeDelta": [200, 80] },
                { "type": "Image", "color": "#3080ffff", "sprite": "Builtin/Circle" },
                { "type": "Button", "colors": { "pressedColor": [0.5, 0.5, 0.5, 1] },
                  "onClick": [ { "target": "Canvas/Panel/Level#Slider", "op": "SetValue", "arg": 0.75 },
                               { "target": "Target", "op": "SetActive", "arg": false } ] } ],
              "children": [
                { "name": "Label",
                  "components": [
                    { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                    { "type": "Text", "text": "Go", "fontSize": 30, "alignment": "MiddleCenter", "color": [1, 1, 1] } ] } ] },
            { "name": "Level",
              "components": [
                { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                  "anchoredPosition": [400, 100], "sizeDelta": [400, 40] },
                { "type": "Image" },
                { "type": "Slider", "minValue": 0, "maxValue": 1, "value": 0.25,
                  "fillRect": { "ref": "Canvas/Panel/Level/Fill#RectTransform" } } ],
              "children": [
                { "name": "Fill", "components": [ { "type": "RectTransform", "sizeDelta": [0, 0] }, { "type": "Image" } ] } ] },
            { "name": "Sound",
              "components": [
                { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                  "anchoredPosition": [900, 100], "sizeDelta": [100, 50] },
                { "type": "Image" },
                { "type": "Toggle", "isOn": true, "graphic": { "ref": "Canvas/Panel/Sound/Knob#Image" },
                  "onValueChanged": [ { "target": "Canvas/Panel/Sound/Knob", "op": "SetActive", "argType": "bool",
                                        "dynamic": true } ] } ],
              "children": [ { "name": "Knob", "components": [ { "type": "RectTransform" }, { "type": "Image" } ] } ] },
            { "name": "Stick",
              "components": [
                { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                  "anchoredPosition": [1200, 100], "sizeDelta": [300, 300] },
                { "type": "Image", "raycastTarget": true },
                { "type": "OnScreenJoystick", "movementRange": 150, "horizontalAxis": "CraneHorizontal",
                  "knob": { "ref": "Canvas/Panel/Stick/Knob#RectTransform" } } ],
              "children": [ { "name": "Knob", "components": [ { "type": "RectTransform" }, { "type": "Image" } ] } ] }
          ] } ] } ] })";

// Adds loading from text and typed lookup by path to the headless UI world; the screen size and
// the input and UI systems come from the base fixture.
class UiSceneTest : public UiFixture {
protected:
  // Parses the text, builds the scene and hands it over to the world, which runs it from then on;
  // the local result is moved from and must not be read afterwards. ASSERT_TRUE compiles only in a
  // function returning void, so this helper cannot return the scene.
  void Load(const std::string& text) {
    SceneLoader::Errors errors;
    auto scene = SceneLoader::Load(json::parse(text), "hud.json", "Hud", -1, &errors);
    ASSERT_TRUE(scene.Ok()) << scene.ErrorMessage();
    world.RunScene(std::move(scene.Value()));
  }
  // Looks the object up afresh on each call, so a check sees the component as it is at that
  // moment. The path runs from a root object down by name, and the object it names must carry a T.
  template <typename T> T& Get(const std::string& path) {
    GameObject* go = world.Find(path);
    EXPECT_NE(go, nullptr) << path;
    return *go->GetComponent<T>();
  }
};

// Goes from static to live: fields first, then one frame for the slider's fill, then a click on
// the button, a click on the toggle and a touch on the stick.
TEST_F(UiSceneTest, SceneFileConfiguresTheWidgetsAndWiresTheirLists) {
  Load(kHud);
  EXPECT_EQ(Get<Canvas>("Canvas").sortingOrder, 2);
  EXPECT_FLOAT_EQ(Get<CanvasGroup>("Canvas/Panel").alpha, 0.5f);
  // The file gives this colour as hex text, two digits a channel: 30 is 48 / 255, 80 is 128 / 255,
  // and the last two ff pairs are full blue and full alpha.
  EXPECT_EQ(Get<UiImage>("Canvas/Panel/Go").color, (Color{0x30 / 255.0f, 0x80 / 255.0f, 1.0f, 1.0f}));
  ASSERT_NE(Get<UiImage>("Canvas/Panel/Go").sprite.Get(), nullptr);
  EXPECT_EQ(Get<Text>("Canvas/Panel/Go/Label").alignment, TextAnchor::MiddleCenter);
  // The file leaves raycastTarget out for the label, so this checks the default. It matters here
  // because the label is stretched over the whole button that is clicked below.
  EXPECT_FALSE(Get<Text>("Canvas/Panel/Go/Label").raycastTarget);
  EXPECT_FLOAT_EQ(Get<Button>("Canvas/Panel/Go").colors.pressedColor.r, 0.5f);
  EXPECT_EQ(Get<OnScreenJoystick>("Canvas/Panel/Stick").horizontalAxis, "CraneHorizontal");
  // The panel fills the 1920 x 1080 canvas and the button has its anchors and pivot at the bottom
  // left, so its anchored position is its corner in pixels: 100, 100 with size 200 x 80.
  ExpectRectNear(Get<RectTransform>("Canvas/Panel/Go").ScreenRect(), {100, 100, 200, 80});

  // The fill is read after a frame has run. The value 0.25 on a range of 0 to 1 takes a quarter of
  // the 400 pixel wide slider, so the fill is 100 wide from x = 400.
  Step();
  // The slider's fill shows the configured value.
  ExpectRectNear(Get<RectTransform>("Canvas/Panel/Level/Fill").ScreenRect(), {400, 100, 100, 40});

  // The point lies inside the button, which spans 100 to 300 across and 100 to 180 up. One click
  // must run both entries of its list: the slider goes from 0.25 to 0.75 and Target is switched
  // off. The first entry names Level, which stands later in the file than the button, so
  // references must also resolve forwards.
  Click({150, 140});
  EXPECT_FLOAT_EQ(Get<Slider>("Canvas/Panel/Level").Value(), 0.75f);
  EXPECT_FALSE(world.ActiveScene().Roots()[0]->ActiveSelf()) << "Target was switched off";

  // The toggle spans 900 to 1000 across and 100 to 150 up and starts on, so one click turns it
  // off. Its entry is marked dynamic and carries no fixed argument, so SetActive receives the new
  // value, false.
  Click({950, 120});
  EXPECT_FALSE(Get<Toggle>("Canvas/Panel/Sound").isOn);
  Transform* knob = world.Find("Canvas/Panel/Sound")->GetTransform().Find("Knob");
  ASSERT_NE(knob, nullptr);
  EXPECT_FALSE(knob->GetGameObject().ActiveSelf()) << "the dynamic entry passed the switch's new value";

  // The stick covers 1200 to 1500 across and 100 to 400 up, so its centre is 1350, 250. Touching
  // 75 pixels right of it with a movement range of 150 gives 75 / 150 = 0.5 on the axis.
  const int finger = FingerDown({1350 + 75, 250});
  EXPECT_NEAR(VirtualInput::Axis("CraneHorizontal"), 0.5f, 1e-4);
  FingerUp(finger, {1425, 250});
}

// Three fields are wrong in three ways: text where a number belongs, a reference to an object that
// does not exist, and an unknown alignment name. Loading must fail and still report all three, not
// stop at the first.
TEST_F(UiSceneTest, MistakesInUiFieldsAreReportedWithTheirPath) {
  SceneLoader::Errors errors;
  const char* bad = R"({ "name": "Bad", "objects": [
      { "name": "Canvas", "components": [ { "type": "Canvas", "sortingOrder": "front" } ] },
      { "name": "B", "components": [ { "type": "Slider", "fillRect": { "ref": "Nowhere#RectTransform" } },
                                     { "type": "Text", "alignment": "Sideways" } ] } ] })";
  auto scene = SceneLoader::Load(json::parse(bad), "bad.json", "Bad", -1, &errors);
  ASSERT_FALSE(scene.Ok());
  // Has to be an ASSERT, since errors[0] is read next and must exist.
  ASSERT_EQ(errors.size(), 3u) << scene.ErrorMessage();
  EXPECT_NE(errors[0].find("bad.json"), std::string::npos);
  EXPECT_NE(scene.ErrorMessage().find("sortingOrder"), std::string::npos);
  EXPECT_NE(scene.ErrorMessage().find("fillRect"), std::string::npos);
  EXPECT_NE(scene.ErrorMessage().find("alignment"), std::string::npos);
}

} // namespace
} // namespace tq::test
