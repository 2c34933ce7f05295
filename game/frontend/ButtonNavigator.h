#pragma once
// Keyboard and gamepad control of a front-end screen: the arrows (or WASD, the stick, the pad's
// cross) move a focus frame between the buttons and switches on screen, "Submit" (Enter, pad A)
// presses the focused one, and "Cancel" (Escape, pad B) goes back: it closes the topmost open
// panel of `Panels`, or fires `OnBack` when none is open.
//
// While a panel of `Panels` is open only its widgets take the focus; while one of `Blocking` is
// active (a loading panel) the screen takes no keys at all. The focus frame appears with the
// first navigation key and hides again when the mouse is pressed. Put one on each screen's
// canvas; `FocusFrame` must be a direct child of the canvas root.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/reflect/EventList.h"

#include <glm/vec2.hpp>
#include <string_view>
#include <vector>

namespace tq {
class GameObject;
class RectTransform;
class Selectable;
class TypeRegistry;
} // namespace tq

class ButtonNavigator final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  static constexpr std::string_view kSubmit = "Submit";
  static constexpr std::string_view kCancel = "Cancel";
  static constexpr float kStickThreshold = 0.5f; ///< stick deflection that counts as a step
  static constexpr float kFramePadding = 6.0f;   ///< canvas units around the focused widget

  std::vector<tq::Ref<tq::GameObject>> Panels;   ///< modal panels, topmost first
  std::vector<tq::Ref<tq::GameObject>> Blocking; ///< while one is active, keys do nothing
  tq::Ref<tq::GameObject> Root;                  ///< widgets when no panel is open; this object when none
  tq::Ref<tq::RectTransform> FocusFrame;         ///< drawn round the focused widget
  tq::EventList OnBack;                          ///< "Cancel" with no panel open

  /// Moves the focus one step in `direction` (x right, y up); focuses the first widget when none is.
  void Move(glm::vec2 direction);
  /// Presses the focused widget (a button clicks, a switch flips); focuses the first one when none is.
  void Submit();
  /// Closes the topmost open panel, or fires OnBack.
  void Back();
  /// The focused widget, or nullptr.
  tq::Selectable* Focused() const { return m_focused.Get(); }

  void Update() override;
  void LateUpdate() override;

private:
  tq::GameObject& Scope() const;
  std::vector<tq::Selectable*> Candidates() const;
  void Focus(tq::Selectable* widget);

  tq::Ref<tq::Selectable> m_focused;
  bool m_showFrame = false;
  glm::vec2 m_stickBefore{0.0f};
};
