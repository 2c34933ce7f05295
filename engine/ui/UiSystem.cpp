/*
 * Runs the UI in passes over one flat list of nodes, m_nodes, which holds every active object
 * under the root canvases in drawing order. Collect finds the canvases and widgets, Arrange sizes
 * them and rebuilds the nodes, and then drawing walks the list forwards while hit testing walks it
 * backwards. Component lookups are cached beside the nodes and tied to the hierarchy version, so a
 * changed tree falls back to searching components. Each pointer keeps a state between frames, from
 * which presses, drags, clicks and hovers are worked out. Handlers may disable or destroy objects,
 * so they are held by Ref and looked up again before calls.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/StableSort.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Font.h"
#include "engine/ui/FontCache.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace tq {

namespace {

// A clip is (min x, min y, max x, max y). One without area, such as the zero vector that Place
// starts from, means "not clipped".
bool HasClip(const glm::vec4& c) { return c.z > c.x && c.w > c.y; }

glm::vec4 IntersectClip(const glm::vec4& clip, const Rect& r) {
  glm::vec4 out(r.x, r.y, r.x + r.width, r.y + r.height);
  if (HasClip(clip)) {
    out = {std::max(out.x, clip.x), std::max(out.y, clip.y), std::min(out.z, clip.z), std::min(out.w, clip.w)};
    // An empty intersection must still clip everything away, not read as "no clip".
    if (out.z <= out.x || out.w <= out.y) out = {out.x, out.y, out.x + 1e-4f, out.y + 1e-4f};
  }
  return out;
}

// The lower edges belong to the clip and the upper ones do not, so a point on the border of two
// adjoining clips is inside just one.
bool InsideClip(const glm::vec4& c, glm::vec2 p) {
  return !HasClip(c) || (p.x >= c.x && p.y >= c.y && p.x < c.z && p.y < c.w);
}

// A live, active and enabled pointer handler behind a reference, or nullptr.
PointerHandler* HandlerOf(const Ref<Behaviour>& ref) {
  Behaviour* b = ref.Get();
  if (!b || !b->IsActiveAndEnabled()) return nullptr;
  return dynamic_cast<PointerHandler*>(b);
}

// The first component on `from` or its nearest ancestor that takes events of `kind`.
Behaviour* FindHandler(GameObject* from, PointerEventKind kind) {
  // A null `from` skips the loop and gives nullptr, so callers can pass the result of a raycast
  // that hit nothing.
  for (GameObject* o = from; o; o = o->Parent())
    for (const auto& c : o->Components()) {
      auto* b = dynamic_cast<Behaviour*>(c.get());
      if (!b || !b->IsActiveAndEnabled()) continue;
      if (auto* h = dynamic_cast<PointerHandler*>(b); h && h->HandlesPointer(kind)) return b;
    }
  return nullptr;
}

void FindRootCanvases(GameObject& object, std::vector<Canvas*>& out) {
  if (!object.ActiveInHierarchy()) return;
  if (auto* canvas = object.GetComponent<Canvas>()) {
    // A disabled canvas is left out together with everything below it, because the search returns
    // here either way.
    if (canvas->Enabled()) out.push_back(canvas);
    return; // canvases further down belong to this one
  }
  for (const auto& child : object.Children()) FindRootCanvases(*child, out);
}

} // namespace

UiSystem::UiSystem() = default;

UiSystem::~UiSystem() = default;

// ---- Layout ------------------------------------------------------------------------------

void UiSystem::Collect(World& world) {
  // The tree is walked again only when it changed; the canvases' sorting orders are plain fields,
  // so they are sorted every time.
  const std::uint64_t version = GameObject::HierarchyVersion();
  const bool treeChanged = &world != m_collectedWorld || version != m_collectedVersion;
  if (treeChanged) {
    m_treeCanvases.clear();
    // The active scene goes first. With equal sorting orders the persistent scene's canvases
    // therefore end up later, which draws them on top and hits them first.
    for (Scene* scene : {&world.ActiveScene(), &world.PersistentScene()})
      for (const auto& root : scene->Roots()) FindRootCanvases(*root, m_treeCanvases);
    m_collectedWorld = &world;
    m_collectedVersion = version;
  }
  // Sorting works on a copy so that m_treeCanvases stays in scene order; otherwise ties would
  // follow an earlier frame's sorting instead of the scene.
  m_sortScratch.assign(m_treeCanvases.begin(), m_treeCanvases.end());
  // Equal orders keep scene order.
  StableSort(m_sortScratch.begin(), m_sortScratch.end(), m_canvasScratch,
             [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  // A new drawing order matters even in an unchanged tree: m_parts is indexed by node number, and
  // swapping two canvases renumbers their nodes.
  if (treeChanged || m_sortScratch != m_canvases) {
    m_partsValid = false;
    m_canvases.swap(m_sortScratch);
    m_fitters.clear();
    m_groups.clear();
    m_sliders.clear();
    m_selectables.clear();
    m_scrollRects.clear();
    for (Canvas* canvas : m_canvases) CollectUnder(canvas->GetGameObject());
  }
  // Rebuilt on each call, since a scroll view is asked for its viewport afresh and the answer need
  // not depend on the tree.
  m_clipObjects.clear();
  for (const ScrollRect* s : m_scrollRects)
    if (const RectTransform* v = s->Viewport()) m_clipObjects.push_back(&v->GetGameObject());
}

// Walks parents before children. Arrange relies on that order: it runs the fitters backwards to
// get children first, and the groups forwards to get parents first.
void UiSystem::CollectUnder(GameObject& object) {
  if (!object.ActiveInHierarchy()) return;
  for (const auto& c : object.Components()) {
    auto* b = dynamic_cast<Behaviour*>(c.get());
    if (!b || !b->Enabled()) continue;
    if (auto* f = dynamic_cast<ContentSizeFitter*>(b))
      m_fitters.push_back(f);
    else if (auto* g = dynamic_cast<LayoutGroup*>(b))
      m_groups.push_back(g);
    else if (auto* s = dynamic_cast<ScrollRect*>(b))
      m_scrollRects.push_back(s);
    else if (auto* sel = dynamic_cast<Selectable*>(b)) {
      // A slider goes into both lists: this one for its visual state, the other for placing its
      // fill and handle during Arrange.
      m_selectables.push_back(sel);
      if (auto* slider = dynamic_cast<Slider*>(sel)) m_sliders.push_back(slider);
    }
  }
  for (const auto& child : object.Children()) CollectUnder(*child);
}

void UiSystem::Layout(World& world) {
  Collect(world);
  Arrange();
}

void UiSystem::Arrange() {
  // Fitters were collected parents first; sizing runs children first so a parent sees its
  // children's final sizes. Groups then place children top-down.
  for (auto it = m_fitters.rbegin(); it != m_fitters.rend(); ++it) (*it)->Fit();
  // The sign of the scale is dropped, so a mirrored parent still hands the group a positive
  // factor.
  for (LayoutGroup* g : m_groups) g->Arrange(std::abs(RectSpace::Of(g->GetGameObject()).scale.y));
  for (Slider* s : m_sliders) s->UpdateVisuals();
  // Fitters, groups and sliders may have changed the tree themselves: then the nodes are looked
  // at afresh.
  if (m_partsValid && m_partsVersion != GameObject::HierarchyVersion()) m_partsValid = false;
  // The three lists are cleared together because each NodeParts entry holds index ranges into the
  // other two.
  if (!m_partsValid) {
    m_parts.clear();
    m_partGroups.clear();
    m_partGraphics.clear();
  }
  m_nodes.clear();
  // While m_partsValid is false, placing the nodes also refills m_parts. The flag may be set only
  // once all canvases are done, or PartsFor would read entries that do not exist yet.
  for (Canvas* canvas : m_canvases) Place(*canvas);
  m_partsValid = true;
  m_partsVersion = GameObject::HierarchyVersion();
}

// Works in two modes: with a valid cache it returns entry `node`, otherwise it searches the
// components and appends an entry. Appending matches the index only because PlaceNode adds exactly
// one node per call to this, in the same order.
const UiSystem::NodeParts& UiSystem::PartsFor(GameObject& object, std::size_t node) {
  if (m_partsValid) return m_parts[node];
  NodeParts parts;
  // The ranges exclude their end: if m_partGraphics already holds 5 entries and this object has 2
  // graphics, its range is 5 to 7.
  parts.groupsBegin = static_cast<std::uint32_t>(m_partGroups.size());
  parts.graphicsBegin = static_cast<std::uint32_t>(m_partGraphics.size());
  for (const auto& c : object.Components()) {
    if (auto* rect = dynamic_cast<const RectTransform*>(c.get())) {
      if (!parts.rect) parts.rect = rect;
    } else if (auto* group = dynamic_cast<const CanvasGroup*>(c.get())) {
      m_partGroups.push_back(group);
    } else if (auto* graphic = dynamic_cast<Graphic*>(c.get())) {
      m_partGraphics.push_back(graphic);
    }
  }
  parts.groupsEnd = static_cast<std::uint32_t>(m_partGroups.size());
  parts.graphicsEnd = static_cast<std::uint32_t>(m_partGraphics.size());
  m_parts.push_back(parts);
  return m_parts.back();
}

bool UiSystem::NodeGraphics(std::size_t index, std::span<Graphic* const>& out) const {
  // The version check keeps callers from following raw Graphic pointers gathered before the tree
  // changed. On false, `out` is left untouched.
  if (!m_partsValid || m_partsVersion != GameObject::HierarchyVersion() || index >= m_parts.size()) return false;
  const NodeParts& parts = m_parts[index];
  out = std::span<Graphic* const>(m_partGraphics.data() + parts.graphicsBegin, parts.graphicsEnd - parts.graphicsBegin);
  return true;
}

void UiSystem::Place(Canvas& canvas) {
  PlaceNode(canvas.GetGameObject(), RectSpace::CanvasRoot(canvas.ScaleFactor()), glm::vec4(0.0f), CanvasGroup::State{},
            true);
}

void UiSystem::PlaceNode(GameObject& object, const RectSpace& parent, const glm::vec4& clip,
                         const CanvasGroup::State& group, bool isRoot) {
  // Returns before PartsFor, so an inactive branch takes neither a node nor a parts entry and the
  // two lists stay aligned.
  if (!object.ActiveInHierarchy()) return;
  // This reference must not be used after the recursion below, which can grow m_parts and move its
  // elements.
  const NodeParts& parts = PartsFor(object, m_nodes.size());
  RectSpace space = parent;
  // The root keeps the canvas space it was given, and an object without a RectTransform shares its
  // parent's space.
  if (!isRoot && parts.rect) {
    const glm::vec3 s = object.GetTransform().LocalScale();
    space = parent.Child(*parts.rect, {s.x, s.y});
  }
  Node node;
  node.object = Ref<GameObject>(object);
  node.space = space;
  node.screenRect = space.ScreenRect();
  node.clip = clip;
  node.group = group;
  for (std::uint32_t i = parts.groupsBegin; i < parts.groupsEnd; ++i) node.group = m_partGroups[i]->Apply(node.group);
  // Copied out because `node` is moved into the list before the children are placed.
  const CanvasGroup::State childGroup = node.group;
  const bool clips = std::find(m_clipObjects.begin(), m_clipObjects.end(), &object) != m_clipObjects.end();
  // Only the descendants are cut by a viewport; the object itself keeps the clip it inherited.
  // With an inherited x range of 50 to 200 and a viewport from 0 to 100, the children get 50 to
  // 100.
  const glm::vec4 childClip = clips ? IntersectClip(clip, node.screenRect) : clip;
  m_nodes.push_back(std::move(node));
  for (const auto& child : object.Children()) PlaceNode(*child, space, childClip, childGroup, false);
}

GameObject* UiSystem::Raycast(glm::vec2 screen) const {
  // Later nodes draw over earlier ones, so the first hit from the end is the topmost. The test
  // happens before the decrement, which lets the unsigned index stop at 0.
  for (std::size_t i = m_nodes.size(); i-- > 0;) {
    const Node& n = m_nodes[i];
    GameObject* o = n.object.Get();
    // Nodes date from the last layout, so the object may have been destroyed or deactivated since
    // and is checked again.
    if (!o || !o->ActiveInHierarchy() || !n.group.blocksRaycasts || !InsideClip(n.clip, screen)) continue;
    std::span<Graphic* const> graphics;
    if (NodeGraphics(i, graphics)) {
      for (const Graphic* g : graphics)
        if (g->raycastTarget && g->Enabled() && g->Raycast(screen, n.screenRect)) return o;
      // The cached list was complete, so without a hit the component search below would find
      // nothing more.
      continue;
    }
    for (const auto& c : o->Components()) {
      const auto* g = dynamic_cast<const Graphic*>(c.get());
      if (g && g->raycastTarget && g->Enabled() && g->Raycast(screen, n.screenRect)) return o;
    }
  }
  return nullptr;
}

// ---- Drawing ----------------------------------------------------------------------------

void UiSystem::OnRender(World& world) {
  Collect(world);
  // Runs between Collect, which fills m_selectables, and Arrange, so that changes made by the
  // widget states are laid out in this same frame.
  for (Selectable* s : m_selectables) s->UpdateVisualState();
  Arrange();
  Draw();
}

void UiSystem::Draw() {
  m_drawList.Clear();
  for (std::size_t i = 0; i < m_nodes.size(); ++i) {
    const Node& n = m_nodes[i];
    GameObject* o = n.object.Get();
    // A group faded to alpha 0 adds no quads, but Raycast looks at blocksRaycasts and not at this
    // alpha, so its objects can still be hit.
    if (!o || n.group.alpha <= 0.0f) continue;
    const GraphicDrawContext context{&m_drawList, n.clip, n.group.alpha};
    std::span<Graphic* const> graphics;
    if (NodeGraphics(i, graphics)) {
      for (Graphic* g : graphics)
        if (g->Enabled()) g->Populate(n.space, context);
      continue;
    }
    for (const auto& c : o->Components()) {
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (g && g->Enabled()) g->Populate(n.space, context);
    }
  }
  for (const Quad2D& q : m_immediate.Quads()) m_drawList.Add(q);
}

// ---- Event system -----------------------------------------------------------------------

void UiSystem::OnInput(World& world) {
  // Immediate quads last from here until the next OnInput; Draw copies them without clearing them.
  m_immediate.Clear();
  Collect(world);
  const float dt = Time::UnscaledDeltaTime();
  // Scrolling comes before Arrange so that pointers are tested against the positions the content
  // has now, not those of the last frame.
  for (ScrollRect* s : m_scrollRects) s->UpdateScroll(dt);
  Arrange();
  m_samples.clear();
  GatherPointers(m_samples);
  RoutePointers(m_samples);
}

void UiSystem::GatherPointers(std::vector<PointerSample>& out) {
  PointerSample mouse;
  mouse.id = PointerEvent::kMouse;
  mouse.position = Input::MousePosition();
  mouse.scroll = Input::MouseScrollDelta();
  // Platforms copy touches into mouse events as well; while fingers are down the mouse buttons
  // are not routed, or every tap would press a widget twice.
  if (Input::TouchCount() == 0) {
    mouse.pressed = Input::GetMouseButtonDown(0);
    mouse.held = Input::GetMouseButton(0);
    mouse.released = Input::GetMouseButtonUp(0);
  }
  // Until the mouse first moves or clicks it is not there (a phone, a headless run): it must not
  // hover whatever sits at the corner.
  m_mousePresent = m_mousePresent || mouse.position != glm::vec2(0.0f) || mouse.pressed || mouse.held ||
                   mouse.released || mouse.scroll != glm::vec2(0.0f);
  if (m_mousePresent) out.push_back(mouse);
  for (int i = 0; i < Input::TouchCount(); ++i) {
    const Touch t = Input::GetTouch(i);
    PointerSample finger;
    finger.id = t.fingerId;
    finger.position = t.position;
    finger.pressed = t.phase == TouchPhase::Began;
    // A landing finger must count as held as well: Route ends the press of a pointer that is down
    // but not held.
    finger.held = t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary;
    finger.released = t.phase == TouchPhase::Ended;
    finger.cancelled = t.phase == TouchPhase::Canceled;
    out.push_back(finger);
  }
}

UiSystem::PointerState& UiSystem::StateFor(int id) {
  for (PointerState& s : m_pointers)
    if (s.id == id) return s;
  PointerState fresh;
  fresh.id = id;
  m_pointers.push_back(std::move(fresh));
  // The reference holds only until the next new id, because adding a state can move the others.
  return m_pointers.back();
}

PointerEvent UiSystem::EventFor(const PointerState& state, glm::vec2 delta) const {
  PointerEvent e;
  e.pointerId = state.id;
  e.position = state.position;
  e.delta = delta;
  e.pressPosition = state.pressPosition;
  e.hit = state.hit.Get();
  e.dragging = state.dragging;
  return e;
}

void UiSystem::RoutePointers(std::span<const PointerSample> samples) {
  for (PointerState& s : m_pointers) {
    s.seen = false;
    // Stays set until the next routing, which is how ImmediateButton learns of a release later in
    // the frame.
    s.releasedThisFrame = false;
  }
  for (const PointerSample& sample : samples) {
    PointerState& state = StateFor(sample.id);
    state.seen = true;
    Route(state, sample);
  }
  // A pointer that vanished without a release (a window losing its touches) is let go quietly.
  for (PointerState& s : m_pointers) {
    if (s.seen) continue;
    const PointerEvent e = EventFor(s, glm::vec2(0.0f));
    // The pressed widget still gets OnPointerUp and a running drag still ends; only the click is
    // withheld.
    Release(s, e, false);
    Hover(s, nullptr, e);
  }
  // A lifted finger survives the routing of its release, so PointerTarget can still answer for it,
  // and goes at the next one, when no sample carries its id.
  std::erase_if(m_pointers, [](const PointerState& s) { return !s.seen; });
}

// The order of steps matters: hover, press, drag, scroll, release. A sample with both pressed and
// released set, as from a quick tap, is thus pressed and let go within one call.
void UiSystem::Route(PointerState& state, const PointerSample& sample) {
  // A finger id is reused by the next finger to land: a new press starts afresh.
  if (sample.pressed && !state.down && sample.id != PointerEvent::kMouse) state.known = false;
  const glm::vec2 delta = state.known ? sample.position - state.position : glm::vec2(0.0f);
  state.known = true;
  state.position = sample.position;
  const bool touching = sample.pressed || sample.held || sample.released || sample.cancelled;
  const bool hovers = sample.id == PointerEvent::kMouse || touching;
  GameObject* hit = hovers ? Raycast(sample.position) : nullptr;
  state.hit = Ref<GameObject>(hit);
  PointerEvent e = EventFor(state, delta);
  Hover(state, hit, e);

  if (sample.pressed && !state.down) {
    state.down = true;
    state.dragging = false;
    state.eligibleForClick = true;
    state.pressPosition = sample.position;
    Behaviour* down = FindHandler(hit, PointerEventKind::Down);
    // The press belongs to the nearest handler of Down, or else of Click. In the second case it is
    // only remembered for the release, and OnPointerDown is not called.
    state.press = Ref<Behaviour>(down ? down : FindHandler(hit, PointerEventKind::Click));
    state.drag = Ref<Behaviour>(FindHandler(hit, PointerEventKind::Drag));
    // The event was built before the press position was stored, so its copy is brought up to date
    // here.
    e.pressPosition = sample.position;
    if (PointerHandler* h = HandlerOf(state.press); h && down) h->OnPointerDown(e);
  }

  if (state.down && (sample.held || sample.released) && delta != glm::vec2(0.0f)) {
    if (PointerHandler* h = HandlerOf(state.drag)) {
      if (!state.dragging) {
        // Measured from the press, not from the last frame, so slow movement adds up: from (100,
        // 100) to (106, 108) is exactly 10 pixels and begins the drag.
        const bool far = glm::length(sample.position - state.pressPosition) >= kDragThreshold;
        if (far || !h->UsesDragThreshold()) {
          state.dragging = true;
          e.dragging = true;
          h->OnBeginDrag(e);
          // Someone else took the pointer over: the pressed widget is let go without a click.
          if (state.press.Get() != state.drag.Get()) {
            if (PointerHandler* p = HandlerOf(state.press); p && p->HandlesPointer(PointerEventKind::Up))
              p->OnPointerUp(e);
            state.press.Reset();
            state.eligibleForClick = false;
          }
        }
      }
      // The handler is looked up again because OnBeginDrag may have disabled it. Otherwise the
      // movement that begins a drag is also delivered as its first OnDrag.
      if (state.dragging)
        if (PointerHandler* d = HandlerOf(state.drag)) d->OnDrag(e);
    }
  }

  if (sample.id == PointerEvent::kMouse && sample.scroll != glm::vec2(0.0f)) {
    // A copy carries the wheel steps, so the event passed to the release below does not.
    PointerEvent scroll = e;
    scroll.scrollDelta = sample.scroll;
    if (Behaviour* b = FindHandler(hit, PointerEventKind::Scroll))
      if (PointerHandler* h = dynamic_cast<PointerHandler*>(b)) h->OnScroll(scroll);
  }

  if (state.down && (sample.released || sample.cancelled || !sample.held)) {
    Release(state, e, !sample.cancelled);
    state.releasedThisFrame = true;
    // A lifted finger no longer rests on anything, so its widgets get their exit now; the mouse
    // stays where it is and keeps its hover.
    if (sample.id != PointerEvent::kMouse) Hover(state, nullptr, e);
  }
}

// Ends a press in a fixed order: up, click, end of drag, then the state is cleared. It does
// nothing when the pointer is not down, so calling it for a vanished pointer is harmless.
void UiSystem::Release(PointerState& state, const PointerEvent& e, bool click) {
  if (!state.down) return;
  state.down = false;
  if (PointerHandler* h = HandlerOf(state.press)) {
    const Behaviour* pressed = state.press.Get();
    if (h->HandlesPointer(PointerEventKind::Up)) h->OnPointerUp(e);
    // The handler may have deactivated itself in OnPointerUp.
    if (click && state.eligibleForClick && FindHandler(e.hit, PointerEventKind::Click) == pressed)
      if (PointerHandler* again = HandlerOf(state.press)) again->OnPointerClick(e);
  }
  if (state.dragging)
    if (PointerHandler* d = HandlerOf(state.drag)) d->OnEndDrag(e);
  state.dragging = false;
  state.eligibleForClick = false;
  state.press.Reset();
  state.drag.Reset();
}

// Compares the Enter handlers on the hit object and all its ancestors with those of the last call.
// Moving between two buttons in one panel thus exits the first and enters the second, while the
// panel, present in both sets, hears nothing. A null hit gives an empty set and so exits
// everything.
void UiSystem::Hover(PointerState& state, GameObject* hit, const PointerEvent& e) {
  std::vector<Ref<Behaviour>>& now = m_hoverScratch;
  now.clear();
  for (GameObject* o = hit; o; o = o->Parent())
    for (const auto& c : o->Components()) {
      auto* b = dynamic_cast<Behaviour*>(c.get());
      if (!b || !b->IsActiveAndEnabled()) continue;
      if (auto* h = dynamic_cast<PointerHandler*>(b); h && h->HandlesPointer(PointerEventKind::Enter))
        now.push_back(Ref<Behaviour>(b));
    }
  // The state holds the new set before any handler runs; `now` keeps the old one.
  state.entered.swap(now);
  const std::vector<Ref<Behaviour>>& before = now;
  for (const Ref<Behaviour>& old : before)
    if (std::find(state.entered.begin(), state.entered.end(), old) == state.entered.end())
      if (PointerHandler* h = HandlerOf(old)) h->OnPointerExit(e);
  for (const Ref<Behaviour>& b : state.entered)
    if (std::find(before.begin(), before.end(), b) == before.end())
      if (PointerHandler* h = HandlerOf(b)) h->OnPointerEnter(e);
}

bool UiSystem::IsPointerOverGameObject(int pointerId) const { return PointerTarget(pointerId) != nullptr; }

GameObject* UiSystem::PointerTarget(int pointerId) const {
  for (const PointerState& s : m_pointers)
    if (s.id == pointerId) return s.hit.Get();
  return nullptr;
}

// ---- Immediate-mode GUI -----------------------------------------------------------------

namespace {
Rect GuiToScreen(const Rect& r) {
  // GUI rectangles count y from the top, the screen from the bottom: on a screen 600 high, y 10
  // with height 30 becomes 600 - 10 - 30 = 560.
  return {r.x, static_cast<float>(Screen::Height()) - r.y - r.height, r.width, r.height};
}
} // namespace

bool UiSystem::ImmediateButton(const Rect& guiRect, std::string_view label) {
  const Rect screen = GuiToScreen(guiRect);
  bool clicked = false, held = false, hovered = false;
  for (const PointerState& s : m_pointers) {
    const bool inside = screen.Contains(s.position);
    hovered = hovered || inside;
    // Both the press and the present position must lie inside, so a pointer pressed elsewhere and
    // dragged onto the button only highlights it.
    if (s.down && inside && screen.Contains(s.pressPosition)) held = true;
    if (s.releasedThisFrame && inside && screen.Contains(s.pressPosition)) clicked = true;
  }
  Quad2D quad;
  quad.min = screen.Min();
  quad.max = screen.Max();
  quad.color = held ? Color{0.16f, 0.16f, 0.18f, 0.95f}
                    : (hovered ? Color{0.34f, 0.34f, 0.38f, 0.95f} : Color{0.25f, 0.25f, 0.28f, 0.95f});
  m_immediate.Add(quad);
  // The label takes 0.4 of the button's height, within limits: height 30 gives 12, height 20 gives
  // 8 and is raised to 10, height 200 gives 80 and is cut to 40.
  const int size = std::clamp(static_cast<int>(std::lround(guiRect.height * 0.4f)), 10, 40);
  DrawImmediateText(screen, label, size, TextAnchor::MiddleCenter, Color::White());
  return clicked;
}

void UiSystem::ImmediateLabel(const Rect& guiRect, std::string_view text, int fontSize) {
  DrawImmediateText(GuiToScreen(guiRect), text, fontSize, TextAnchor::MiddleLeft, Color::White());
}

void UiSystem::DrawImmediateText(const Rect& screenRect, std::string_view text, int pixelSize, TextAnchor anchor,
                                 Color color) {
  if (text.empty()) return;
  Font* font = FontCache::Get(FontCache::kDefaultFamily);
  // Without a font the text is skipped, but a button still shows its quad and reports clicks.
  if (!font) return;
  TextLayoutSettings settings;
  settings.width = screenRect.width;
  settings.height = screenRect.height;
  settings.fontSize = Font::ClampPixelSize(pixelSize);
  settings.anchor = anchor;
  settings.wrap = false;
  m_textLayout.Layout(*font, text, settings, m_textScratch);
  // Whole-pixel origins keep the glyphs from being blurred by sampling between texels.
  const glm::vec2 origin(std::round(screenRect.x), std::round(screenRect.y));
  for (const GlyphQuad& g : m_textScratch.quads) m_immediate.Add(FontCache::ScreenQuad(*font, g, origin, color));
}

} // namespace tq
