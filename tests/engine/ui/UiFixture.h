#pragma once
// A headless world with a UiSystem and helpers to build canvases and rectangles in code.

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/input/VirtualInput.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"
#include "tests/support/WorldFixture.h"

#include <string>

namespace tq::test {

/// One placement of a rectangle in its parent.
struct Placement {
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 position{0.0f};
  glm::vec2 size{100.0f};
};

class UiFixture : public WorldFixture {
protected:
  UiFixture() {
    RegisterUiTypes();
    Screen::Set(1920, 1080, 96.0f);
    VirtualInput::Clear();
    world.AddSystem(input, SystemRank::Input);
    world.AddSystem(ui, SystemRank::Ui);
  }
  ~UiFixture() override {
    world.RemoveSystem(ui);
    world.RemoveSystem(input);
    VirtualInput::Clear();
    Screen::Set(1280, 720, 96.0f);
  }

  /// A root canvas at one pixel per unit on the 1920 x 1080 screen.
  GameObject& MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
    GameObject& go = ActiveScene().CreateObject(name);
    RectTransform::Ensure(go);
    go.AddComponent<Canvas>().sortingOrder = sortingOrder;
    return go;
  }

  static GameObject& MakeRect(GameObject& parent, const std::string& name, const Placement& p) {
    GameObject& go = Scene::CreateChild(parent, name);
    RectTransform& rt = RectTransform::Ensure(go);
    rt.anchorMin = p.anchorMin;
    rt.anchorMax = p.anchorMax;
    rt.pivot = p.pivot;
    rt.anchoredPosition = p.position;
    rt.sizeDelta = p.size;
    return go;
  }

  /// A solid image pinned by its bottom-left corner at `corner` with `size`, pixels.
  static GameObject& MakeBox(GameObject& parent, const std::string& name, glm::vec2 corner, glm::vec2 size,
                             Color color = Color::White()) {
    GameObject& go = MakeRect(parent, name, {{0, 0}, {0, 0}, {0, 0}, corner, size});
    go.AddComponent<UiImage>().color = color;
    return go;
  }

  static Rect ScreenRectOf(const GameObject& go) { return go.GetComponent<RectTransform>()->ScreenRect(); }
  static glm::vec2 CentreOf(const GameObject& go) { return ScreenRectOf(go).Center(); }

  // Pointer scripts: each call queues input for the next frame and steps it.
  void MouseDown(glm::vec2 p) {
    input.InjectMouseMove(p);
    input.InjectMouseButton(0, true);
    Step();
  }
  void MouseMove(glm::vec2 p) {
    input.InjectMouseMove(p);
    Step();
  }
  void MouseUp(glm::vec2 p) {
    input.InjectMouseMove(p);
    input.InjectMouseButton(0, false);
    Step();
  }
  /// Presses and releases the left button at `p` over two frames.
  void Click(glm::vec2 p) {
    MouseDown(p);
    MouseUp(p);
  }
  int FingerDown(glm::vec2 p) {
    const int id = input.InjectTouchBegin(p);
    Step();
    return id;
  }
  void FingerMove(int id, glm::vec2 p) {
    input.InjectTouchMove(id, p);
    Step();
  }
  void FingerUp(int id, glm::vec2 p) {
    input.InjectTouchEnd(id, p);
    Step();
  }

  InputSystem input;
  UiSystem ui;
};

inline void ExpectRectNear(const Rect& actual, const Rect& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.width, expected.width, tolerance);
  EXPECT_NEAR(actual.height, expected.height, tolerance);
}

} // namespace tq::test
