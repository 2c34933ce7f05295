/*
 * Fills the type registry with the UI module's enums, records and components, and sets up the
 * loading of sprites by name. RegisterUiTypes is the entry point: it starts the font scan, fetches
 * the shared registry and passes it by reference through the helpers in the anonymous namespace,
 * which keep no state of their own. Enums and records go in before the components, and each
 * component's description comes from its own class's Reflect.
 */
#include "engine/ui/UiTypes.h"

#include "engine/io/Resources.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Font.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/OnScreenButton.h"
#include "engine/ui/OnScreenJoystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiImage.h"

namespace tq {

namespace {

// Every name is paired with an explicit number, so the position in a list carries no meaning; a
// value added or renumbered in the C++ enum has to be changed here by hand as well.
void RegisterEnums(TypeRegistry& r) {
  // The numbers run row by row, three to a row: value / 3 gives the row and value % 3 the column,
  // so MiddleRight, 5, is row 1, column 2.
  r.RegisterEnum<TextAnchor>("TextAnchor", {{"UpperLeft", 0},
                                            {"UpperCenter", 1},
                                            {"UpperRight", 2},
                                            {"MiddleLeft", 3},
                                            {"MiddleCenter", 4},
                                            {"MiddleRight", 5},
                                            {"LowerLeft", 6},
                                            {"LowerCenter", 7},
                                            {"LowerRight", 8}});
  r.RegisterEnum<CanvasScaleMode>("CanvasScaleMode", {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}});
  r.RegisterEnum<ImageType>("ImageType", {{"Simple", 0}, {"Filled", 1}});
  r.RegisterEnum<FillMethod>("FillMethod", {{"Horizontal", 0}, {"Vertical", 1}});
  r.RegisterEnum<SelectionTransition>("SelectionTransition", {{"None", 0}, {"ColorTint", 1}});
  // Values 0 and 1 are horizontal, 2 and 3 vertical, and the odd one of each pair runs right to
  // left or top to bottom.
  r.RegisterEnum<SliderDirection>("SliderDirection",
                                  {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
  r.RegisterEnum<LayoutAxis>("LayoutAxis", {{"Horizontal", 0}, {"Vertical", 1}});
  r.RegisterEnum<FitMode>("FitMode", {{"Unconstrained", 0}, {"PreferredSize", 1}});
}

void RegisterRecords(TypeRegistry& r) {
  // The string is the name the registry knows a field by, and the member pointer says where it
  // lives; renaming the C++ member alone leaves the registered name unchanged.
  r.RegisterRecord<ColorBlock>("ColorBlock")
      .Field("normalColor", &ColorBlock::normalColor)
      .Field("highlightedColor", &ColorBlock::highlightedColor)
      .Field("pressedColor", &ColorBlock::pressedColor)
      .Field("disabledColor", &ColorBlock::disabledColor)
      .Field("colorMultiplier", &ColorBlock::colorMultiplier);
  r.RegisterRecord<RectOffset>("RectOffset")
      .Field("left", &RectOffset::left)
      .Field("right", &RectOffset::right)
      .Field("top", &RectOffset::top)
      .Field("bottom", &RectOffset::bottom);
}

void RegisterLayout(TypeRegistry& r) {
  RectTransform::Reflect(r);
  Canvas::Reflect(r);
  CanvasGroup::Reflect(r);
  LayoutGroup::Reflect(r);
  ContentSizeFitter::Reflect(r);
}

void RegisterGraphics(TypeRegistry& r) {
  Graphic::Reflect(r);
  UiImage::Reflect(r);
  Text::Reflect(r);
}

void RegisterWidgets(TypeRegistry& r) {
  Selectable::Reflect(r);
  Button::Reflect(r);
  Toggle::Reflect(r);
  Slider::Reflect(r);
  ScrollRect::Reflect(r);
}

void RegisterControls(TypeRegistry& r) {
  OnScreenJoystick::Reflect(r);
  OnScreenButton::Reflect(r);
}

} // namespace

void RegisterUiTypes() {
  // Text is drawn soon after the UI's types are known: fontconfig's scan of the installed fonts
  // runs meanwhile instead of on the way to the first frame.
  Font::StartSystemScan();
  TypeRegistry& registry = TypeRegistry::Get();
  RegisterEnums(registry);
  RegisterRecords(registry);
  RegisterLayout(registry);
  RegisterGraphics(registry);
  RegisterWidgets(registry);
  RegisterControls(registry);
  // The lambda captures nothing, so it stays valid after this function returns.
  Resources::RegisterLoader<Sprite>([](const std::string& name) { return Sprite::Load(name); });
}

} // namespace tq
