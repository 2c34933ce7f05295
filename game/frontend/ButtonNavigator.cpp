/*
 * Lets keys, buttons and the stick move a focus among the widgets on screen, press the focused one
 * and go back. Update turns input into Move, Submit and Back; LateUpdate then lays the frame
 * around the focused widget. Candidates are gathered afresh for each Move and Submit from the
 * scope, which is the first open panel, else Root, else this object. The focus can therefore
 * outlive its panel, and both methods check that it is still a candidate before they use it.
 */
#include "game/frontend/ButtonNavigator.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"

#include <glm/geometric.hpp>
#include <limits>

namespace {

// Gathers the usable widgets depth first. A widget without a RectTransform is left out because
// CentreOf dereferences that component unchecked.
void Collect(const tq::GameObject& object, std::vector<tq::Selectable*>& out) {
  if (!object.ActiveInHierarchy()) return;
  for (const auto& component : object.Components())
    if (auto* widget = dynamic_cast<tq::Selectable*>(component.get());
        widget && widget->Enabled() && widget->IsInteractable() && object.GetComponent<tq::RectTransform>())
      out.push_back(widget);
  for (const auto& child : object.Children()) Collect(*child, out);
}

glm::vec2 CentreOf(const tq::Selectable& widget) {
  return widget.GetGameObject().GetComponent<tq::RectTransform>()->ScreenRect().Center();
}

// Reading order: top row first, then left to right (right to left makes no difference here:
// the first focus only has to be predictable).
bool ComesFirst(const tq::Selectable& a, const tq::Selectable& b) {
  const glm::vec2 pa = CentreOf(a), pb = CentreOf(b);
  // Centres no more than 1 apart in height count as one row, so tiny layout differences do not
  // upset the left-to-right order.
  if (std::abs(pa.y - pb.y) > 1.0f) return pa.y > pb.y;
  return pa.x < pb.x;
}

// One step from the stick or the keys: the direction of this frame's new press, or zero.
glm::vec2 KeyStep() {
  // The first match wins, so one frame gives one direction at most, and up beats the others when
  // several are pressed together.
  if (tq::Input::GetKeyDown(tq::Key::UpArrow) || tq::Input::GetKeyDown(tq::Key::W)) return {0, 1};
  if (tq::Input::GetKeyDown(tq::Key::DownArrow) || tq::Input::GetKeyDown(tq::Key::S)) return {0, -1};
  if (tq::Input::GetKeyDown(tq::Key::LeftArrow) || tq::Input::GetKeyDown(tq::Key::A)) return {-1, 0};
  if (tq::Input::GetKeyDown(tq::Key::RightArrow) || tq::Input::GetKeyDown(tq::Key::D)) return {1, 0};
  if (tq::Input::GetButtonDown("NavigateUp")) return {0, 1};
  if (tq::Input::GetButtonDown("NavigateDown")) return {0, -1};
  if (tq::Input::GetButtonDown("NavigateLeft")) return {-1, 0};
  if (tq::Input::GetButtonDown("NavigateRight")) return {1, 0};
  return {0, 0};
}

} // namespace

// List order decides when several panels are open, so a panel that lies over another must come
// before it in Panels.
tq::GameObject& ButtonNavigator::Scope() const {
  for (const auto& panel : Panels)
    if (panel && panel->ActiveInHierarchy()) return *panel;
  return Root ? *Root : GetGameObject();
}

std::vector<tq::Selectable*> ButtonNavigator::Candidates() const {
  std::vector<tq::Selectable*> widgets;
  Collect(Scope(), widgets);
  return widgets;
}

void ButtonNavigator::Focus(tq::Selectable* widget) {
  m_focused = widget;
  // Brings the frame back after a mouse click hid it, even when the focus stays on the same
  // widget.
  m_showFrame = widget != nullptr;
}

// Moves the focus to the best widget in the given direction. The lowest score wins, and sideways
// distance counts double. Going right, a widget offset by (100, 0) scores 100, while one at (60,
// 30) scores 60 + 2 * 30 = 120, so the farther one straight ahead is taken.
void ButtonNavigator::Move(glm::vec2 direction) {
  const std::vector<tq::Selectable*> widgets = Candidates();
  if (widgets.empty()) return Focus(nullptr);
  tq::Selectable* current = m_focused.Get();
  // With no focus yet, or one on a widget that is no longer a candidate, the step only picks the
  // first widget in reading order and its direction is not used.
  if (!current || std::find(widgets.begin(), widgets.end(), current) == widgets.end()) {
    tq::Selectable* first = widgets.front();
    for (tq::Selectable* w : widgets)
      if (ComesFirst(*w, *first)) first = w;
    return Focus(first);
  }
  const glm::vec2 from = CentreOf(*current);
  tq::Selectable* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (tq::Selectable* w : widgets) {
    if (w == current) continue;
    const glm::vec2 offset = CentreOf(*w) - from;
    const float along = glm::dot(offset, direction);
    if (along <= 1.0f) continue; // behind or beside
    // The length of the 2D cross product is the distance off the line of travel, given that the
    // direction has length 1.
    const float across = std::abs(offset.x * direction.y - offset.y * direction.x);
    const float score = along + 2.0f * across; // prefer what lies straight ahead
    if (score < bestScore) bestScore = score, best = w;
  }
  // With nothing on that side the focus stays where it is, with no wrap-around.
  Focus(best ? best : current);
}

void ButtonNavigator::Submit() {
  tq::Selectable* current = m_focused.Get();
  const std::vector<tq::Selectable*> widgets = Candidates();
  // Nothing is pressed in this case. Move picks the first widget, or clears the focus if there are
  // none, and never reaches the use of its zero direction.
  if (!current || std::find(widgets.begin(), widgets.end(), current) == widgets.end()) return Move({0, 0});
  if (auto* button = dynamic_cast<tq::Button*>(current))
    button->onClick.Invoke();
  else if (auto* toggle = dynamic_cast<tq::Toggle*>(current))
    toggle->Flip();
}

// Closes one open panel per press, the first in list order. OnBack fires only when none is open.
void ButtonNavigator::Back() {
  for (const auto& panel : Panels)
    if (panel && panel->ActiveInHierarchy()) {
      panel->SetActive(false);
      return;
    }
  OnBack.Invoke();
}

void ButtonNavigator::Update() {
  // An open blocking panel stops the keys, the stick, Submit and Back alike.
  for (const auto& panel : Blocking)
    if (panel && panel->ActiveInHierarchy()) return;
  // Only the frame goes away; the focus is kept, so the next step continues from the same widget.
  if (tq::Input::GetMouseButtonDown(0)) m_showFrame = false;

  const glm::vec2 stick(tq::Input::GetAxisRaw("Horizontal"), tq::Input::GetAxisRaw("Vertical"));
  glm::vec2 step = KeyStep();
  if (step == glm::vec2(0.0f)) {
    // The stick steps once each time it leaves the middle (the keys above already moved).
    const bool wasCentred = glm::length(m_stickBefore) < kStickThreshold;
    // The larger axis wins, and a tie goes to the horizontal one. A stick that is held out gives
    // no second step until it has been back inside the threshold.
    if (wasCentred && std::abs(stick.x) >= kStickThreshold && std::abs(stick.x) >= std::abs(stick.y))
      step = {stick.x > 0 ? 1.0f : -1.0f, 0.0f};
    else if (wasCentred && std::abs(stick.y) >= kStickThreshold)
      step = {0.0f, stick.y > 0 ? 1.0f : -1.0f};
  }
  // Stored even when a key made the step, so a stick already held out does not add a step on the
  // next frame.
  m_stickBefore = stick;

  // Moving comes first, so a submit in the same frame acts on the newly focused widget.
  if (step != glm::vec2(0.0f)) Move(step);
  if (tq::Input::GetButtonDown(kSubmit)) Submit();
  if (tq::Input::GetButtonDown(kCancel)) Back();
}

// Runs after Update, so the frame is laid around the focus chosen in this same frame.
void ButtonNavigator::LateUpdate() {
  if (!FocusFrame) return;
  tq::Selectable* current = m_focused.Get();
  const bool show = m_showFrame && current && current->GetGameObject().ActiveInHierarchy();
  if (FocusFrame->GetGameObject().ActiveSelf() != show) FocusFrame->GetGameObject().SetActive(show);
  if (!show) return;
  const tq::Canvas* canvas = tq::Canvas::RootOf(FocusFrame->GetGameObject());
  const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
  const tq::Rect rect = current->GetGameObject().GetComponent<tq::RectTransform>()->ScreenRect();
  // With anchors and pivot at the lower-left corner, the position below is a plain offset from the
  // parent's corner and sizeDelta is the full size.
  FocusFrame->anchorMin = FocusFrame->anchorMax = FocusFrame->pivot = glm::vec2(0.0f);
  // Screen pixels are divided by the canvas scale to get canvas units. At scale 2, a widget at x
  // 200 with width 100 gives position 100 and width 50, before the padding is added on each side.
  FocusFrame->anchoredPosition = glm::vec2(rect.x, rect.y) / scale - glm::vec2(kFramePadding);
  FocusFrame->sizeDelta = glm::vec2(rect.width, rect.height) / scale + glm::vec2(2.0f * kFramePadding);
}

// Only Submit and Back are registered as operations; Move and Focus can be reached from code
// alone.
void ButtonNavigator::Reflect(tq::TypeRegistry& r) {
  r.Register<ButtonNavigator, tq::Behaviour>("ButtonNavigator")
      .Field("Panels", &ButtonNavigator::Panels)
      .Field("Blocking", &ButtonNavigator::Blocking)
      .Field("Root", &ButtonNavigator::Root)
      .Field("FocusFrame", &ButtonNavigator::FocusFrame)
      .Field("OnBack", &ButtonNavigator::OnBack)
      .Op("Submit", &ButtonNavigator::Submit)
      .Op("Back", &ButtonNavigator::Back);
}
