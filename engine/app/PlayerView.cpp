/*
 * Judges what a player could see, press or read at this moment, from the live objects, the UI's
 * rectangles and the main camera. PressableButtons gathers candidates and narrows them with
 * IsShown and IsOnTop, which aims a UI raycast at the point ScreenCentre returns. NumberShown also
 * relies on IsShown, while Project works on world positions through the camera. Nothing is kept
 * between calls, so each answer holds just for the state it was asked in.
 */
#include "engine/app/PlayerView.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/localization/LocalizedLabel.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <cctype>
#include <cstdlib>

namespace tq {

namespace {

// Climbs the parents from the object itself, so an object counts as being at its own level.
bool IsAtOrBelow(const GameObject& object, const GameObject& ancestor) {
  for (const GameObject* o = &object; o; o = o->Parent())
    if (o == &ancestor) return true;
  return false;
}

// Compares the label's Term, not the words drawn on the screen.
bool ShowsTerm(const GameObject& object, std::string_view term) {
  std::vector<LocalizedLabel*> labels;
  object.GetComponentsInChildren<LocalizedLabel>(labels);
  for (const LocalizedLabel* label : labels)
    if (label->Enabled() && label->Term == term) return true;
  return false;
}

} // namespace

std::vector<Button*> PlayerView::PressableButtons(World& world, std::string_view term, std::string_view under) {
  const GameObject* root = under.empty() ? nullptr : world.Find(under);
  std::vector<Button*> found;
  // A named root that cannot be found gives no buttons, rather than widening the search to both
  // scenes.
  if (!under.empty() && !root) return found;
  std::vector<Button*> buttons;
  for (Scene* scene : {&world.ActiveScene(), &world.PersistentScene()})
    for (const auto& object : scene->Roots()) object->GetComponentsInChildren<Button>(buttons);
  for (Button* button : buttons) {
    const GameObject& object = button->GetGameObject();
    if (!button->Enabled() || !button->IsInteractable() || !IsShown(object)) continue;
    if (root && !IsAtOrBelow(object, *root)) continue;
    // The raycast comes last, so it runs just for buttons that passed the other tests.
    if (ShowsTerm(object, term) && IsOnTop(world, *button)) found.push_back(button);
  }
  return found;
}

bool PlayerView::IsShown(const GameObject& object) {
  if (!object.ActiveInHierarchy() || CanvasGroup::Of(object).alpha <= 0.0f) return false;
  const auto* rect = object.GetComponent<RectTransform>();
  if (!rect) return true;
  const Rect r = rect->ScreenRect();
  const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
  // Strict comparisons demand a real overlap: on an 800 pixel wide screen a rectangle at x 800 is
  // out, and so is one at x -50 with width 50, since it ends at 0.
  return r.width > 0.0f && r.height > 0.0f && r.x < w && r.y < h && r.x + r.width > 0.0f && r.y + r.height > 0.0f;
}

bool PlayerView::IsOnTop(World& world, const Button& button) {
  const UiSystem* ui = world.TryGet<UiSystem>();
  const auto centre = ScreenCentre(button.GetGameObject());
  if (!ui || !centre) return false;
  const GameObject* hit = ui->Raycast(*centre);
  // The raycast may land on a child of the button, such as its label, and that still counts as
  // reaching it.
  return hit && IsAtOrBelow(*hit, button.GetGameObject());
}

std::optional<glm::vec2> PlayerView::ScreenCentre(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->Parent())
    if (const auto* rect = o->GetComponent<RectTransform>()) return rect->ScreenRect().Center();
  return std::nullopt;
}

std::optional<long long> PlayerView::NumberShown(const GameObject& object) {
  const Text* text = object.GetComponent<Text>();
  if (!text || !text->Enabled() || !IsShown(object)) return std::nullopt;
  const std::string& s = text->GetText();
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The cast matters because isdigit is undefined for negative char values, which bytes of
    // non-ASCII text can be.
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) continue;
    const bool negative = i > 0 && s[i - 1] == '-';
    std::size_t end = i;
    while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
    // Up to 18 digits fit in a long long, so the conversion below cannot overflow.
    if (end - i > 18) return std::nullopt; // more digits than a number shown to a player has
    const long long value = std::strtoll(s.substr(i, end - i).c_str(), nullptr, 10);
    // "Debt: -20 $" gives -20, because the minus stands directly before the first digit; "- 20"
    // gives 20.
    return negative ? -value : value;
  }
  return std::nullopt;
}

PlayerView::Projection PlayerView::Project(const GameObject& object) {
  const Camera* camera = Camera::Main();
  if (!camera) return {std::nullopt, "no camera shows the scene"};
  const glm::vec3 screen = camera->WorldToScreenPoint(object.GetTransform().Position());
  // Depth is tested first, since a point behind a perspective camera can still project to
  // coordinates inside the viewport.
  if (screen.z < camera->nearClipPlane) return {std::nullopt, "behind the camera"};
  const glm::ivec4 view = camera->PixelRect();
  // The view holds x, y, width and height, and its far edges are outside: with x 0 and width 800,
  // 799.5 passes and 800 is refused. Objects standing in front are not considered.
  if (screen.x < static_cast<float>(view.x) || screen.y < static_cast<float>(view.y) ||
      screen.x >= static_cast<float>(view.x + view.z) || screen.y >= static_cast<float>(view.y + view.w))
    return {std::nullopt, "off the screen"};
  return {glm::vec2(screen.x, screen.y), {}};
}

} // namespace tq
