#pragma once
// What a player can see of the running world, for the automatic player: buttons shown on the
// screen with their labels, UI elements shown, numbers in shown texts, and where the rendering
// camera puts an object on the screen. Hit tests use the UI's last layout: lay it out first
// (UiSystem::Layout) to see it as it stands. Main thread only.

#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

class Button;
class GameObject;
class World;

class PlayerView {
public:
  /// Where an object appears on the screen, or why it cannot be seen there.
  struct Projection {
    std::optional<glm::vec2> point; ///< screen pixels, origin bottom-left
    std::string refusal;            ///< e.g. "behind the camera"; empty when `point` is set
  };

  /// Buttons a player could press now whose label (a LocalizedLabel on the button or below it)
  /// shows `term`: active, interactable, not faded out, and the topmost UI target at their
  /// centre. Only those at or below the object `under` when it is not empty.
  static std::vector<Button*> PressableButtons(World& world, std::string_view term, std::string_view under = {});
  /// True when `object` is active, not faded out by a canvas group, and its rectangle (if it
  /// has one) overlaps the screen.
  static bool IsShown(const GameObject& object);
  /// True when the pointer landing at the centre of `button` would reach it (nothing on top).
  static bool IsOnTop(World& world, const Button& button);
  /// The screen centre of a UI object's rectangle (its own or the nearest parent's).
  static std::optional<glm::vec2> ScreenCentre(const GameObject& object);
  /// The first whole number in the Text of a shown object, e.g. 500 from "500 $".
  static std::optional<long long> NumberShown(const GameObject& object);
  /// Where the running world's main camera shows `object`'s position: refused when there is no
  /// camera, or the point is behind the camera or outside its viewport.
  static Projection Project(const GameObject& object);
};

} // namespace tq
