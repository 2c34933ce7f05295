#pragma once
// The UI's part of the frame: lays out every canvas, routes the mouse and each finger to the
// widgets under them (the event system), and builds the 2D draw list the renderer puts over the
// 3D scene. Works the same headless; only the drawing of the list is skipped there.
//
// OnInput (start of the frame): scroll views glide, layout runs, then each pointer (the mouse
// first, then the touches in order) is sent to the topmost raycast target under it: canvases
// in descending sorting order, within a canvas later siblings and children over earlier ones
// and their parents. Objects below a canvas group that does not block raycasts are skipped as
// if absent; below a group that is not interactable they are still hit (and so block what is
// beneath) but widgets do not react. Events then bubble up to the nearest component that
// handles them (see PointerHandler).
// OnRender: widget states are applied (tints, fills, switch marks), layout runs again so the
// frame's changes show, and the draw list is rebuilt: canvases in ascending sorting order,
// each in tree order, then the immediate-mode GUI of this frame on top.
//
// Pointers come from Input: the mouse with its left button, and every touch. The mouse takes
// part once it has first moved or clicked, and its button is not routed while fingers are down
// (platforms copy touches into mouse events). Add the InputSystem to the World before the
// UiSystem so this frame's input is applied first.
//
// Layout order within a canvas: content-size fitters (innermost first), then layout groups
// (outermost first), then slider fills and handles, then rectangles are placed.

#include "engine/core/FrameSystem.h"
#include "engine/core/Ref.h"
#include "engine/render/DrawList2D.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RectSpace.h"
#include "engine/ui/TextLayout.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <span>
#include <string_view>
#include <vector>

namespace tq {

class Behaviour;
class Canvas;
class ContentSizeFitter;
class GameObject;
class Graphic;
class LayoutGroup;
class RectTransform;
class ScrollRect;
class Selectable;
class Slider;
class World;

class UiSystem final : public FrameSystem {
public:
  /// One pointer's state this frame, as the input layer reports it.
  struct PointerSample {
    int id = PointerEvent::kMouse; ///< -1 for the mouse, the finger id for a touch
    glm::vec2 position{0.0f};      ///< pixels, origin bottom-left, y up
    bool pressed = false;          ///< went down this frame
    bool held = false;             ///< is down now (true in the pressed frame too)
    bool released = false;         ///< went up this frame
    bool cancelled = false;        ///< taken away by the platform: released without a click
    glm::vec2 scroll{0.0f};        ///< wheel steps this frame (mouse only)
  };

  /// Pixels a pressed pointer must move before a drag begins (for handlers that want a threshold).
  static constexpr float kDragThreshold = 10.0f;

  /// The newest UiSystem becomes the current one (EventSystem and Gui talk to it).
  UiSystem();
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  void OnInput(World& world) override;
  void OnRender(World& world) override;

  /// The quads of the last OnRender, in drawing order.
  const DrawList2D& DrawList() const { return m_drawList; }
  /// True when the pointer (-1 = mouse, else a finger id) was over a raycast target when this
  /// frame's input was routed. Fingers count from the frame they land to the frame they lift.
  bool IsPointerOverGameObject(int pointerId) const;
  /// The raycast target the pointer is over, or nullptr.
  GameObject* PointerTarget(int pointerId) const;
  /// The topmost raycast target at a screen point in the last layout, or nullptr.
  GameObject* Raycast(glm::vec2 screen) const;
  /// Lays every canvas out now (OnInput and OnRender do this themselves).
  void Layout(World& world);
  /// Routes these pointers as OnInput does with the input layer's mouse and touches.
  void RoutePointers(std::span<const PointerSample> samples);

  /// Immediate-mode button in GUI coordinates (see Gui); true in the pass it was clicked.
  bool ImmediateButton(const Rect& guiRect, std::string_view label);
  /// Immediate-mode label in GUI coordinates, left-aligned and vertically centred.
  void ImmediateLabel(const Rect& guiRect, std::string_view text, int fontSize);

private:
  // What a node's object holds, gathered when the tree changed: the frames between find the
  // same objects in the same order and reuse it (no searching of components per node per frame).
  struct NodeParts {
    const RectTransform* rect = nullptr;
    std::uint32_t groupsBegin = 0, groupsEnd = 0;     // into m_partGroups
    std::uint32_t graphicsBegin = 0, graphicsEnd = 0; // into m_partGraphics
  };
  struct Node {
    Ref<GameObject> object;
    RectSpace space;
    Rect screenRect;
    glm::vec4 clip{0.0f};
    CanvasGroup::State group;
  };
  struct PointerState {
    int id = PointerEvent::kMouse;
    glm::vec2 position{0.0f};
    glm::vec2 pressPosition{0.0f};
    bool known = false;
    bool down = false;
    bool dragging = false;
    bool eligibleForClick = false;
    bool seen = false;
    bool releasedThisFrame = false;
    Ref<GameObject> hit;
    Ref<Behaviour> press;
    Ref<Behaviour> drag;
    std::vector<Ref<Behaviour>> entered;
  };

  void GatherPointers(std::vector<PointerSample>& out);
  void Collect(World& world);
  void Arrange();
  void CollectUnder(GameObject& object);
  void Place(Canvas& canvas);
  void PlaceNode(GameObject& object, const RectSpace& parent, const glm::vec4& clip, const CanvasGroup::State& group,
                 bool isRoot);
  const NodeParts& PartsFor(GameObject& object, std::size_t node);
  /// The graphics of node `index` of the last layout, in component order; false when the tree
  /// changed since (the caller then looks at the object's components itself).
  bool NodeGraphics(std::size_t index, std::span<Graphic* const>& out) const;
  void Draw();
  void DrawImmediateText(const Rect& screenRect, std::string_view text, int pixelSize, TextAnchor anchor, Color color);

  PointerState& StateFor(int id);
  void Route(PointerState& state, const PointerSample& sample);
  void Hover(PointerState& state, GameObject* hit, const PointerEvent& e);
  void Release(PointerState& state, const PointerEvent& e, bool click);
  PointerEvent EventFor(const PointerState& state, glm::vec2 delta) const;

  std::vector<Canvas*> m_canvases;      // root canvases in drawing order
  std::vector<Canvas*> m_treeCanvases;  // the same in scene order, as last gathered from the tree
  std::vector<Canvas*> m_sortScratch;   // this frame's drawing order before it replaces m_canvases
  std::vector<Canvas*> m_canvasScratch; // sorting room, kept so frames do not allocate
  const World* m_collectedWorld = nullptr;
  std::uint64_t m_collectedVersion = 0; // GameObject::HierarchyVersion() when last gathered
  std::vector<ContentSizeFitter*> m_fitters;
  std::vector<LayoutGroup*> m_groups;
  std::vector<Slider*> m_sliders;
  std::vector<Selectable*> m_selectables;
  std::vector<ScrollRect*> m_scrollRects;
  std::vector<const GameObject*> m_clipObjects;
  std::vector<Node> m_nodes;
  std::vector<NodeParts> m_parts; // beside m_nodes
  std::vector<const CanvasGroup*> m_partGroups;
  std::vector<Graphic*> m_partGraphics;
  bool m_partsValid = false; // m_parts describes the tree as of m_partsVersion
  std::uint64_t m_partsVersion = 0;
  std::vector<PointerState> m_pointers;
  std::vector<PointerSample> m_samples;
  std::vector<Ref<Behaviour>> m_hoverScratch;
  DrawList2D m_drawList;
  DrawList2D m_immediate;
  TextLayout m_textLayout;
  TextLayoutResult m_textScratch;
  bool m_mousePresent = false;
};

} // namespace tq
