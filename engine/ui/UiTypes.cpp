#include "engine/ui/UiTypes.h"

#include "engine/io/Resources.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/DemoMarker.h"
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

void RegisterEnums(TypeRegistry& r) {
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
  r.RegisterEnum<SliderDirection>("SliderDirection",
                                  {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
  r.RegisterEnum<LayoutAxis>("LayoutAxis", {{"Horizontal", 0}, {"Vertical", 1}});
  r.RegisterEnum<FitMode>("FitMode", {{"Unconstrained", 0}, {"PreferredSize", 1}});
}

void RegisterRecords(TypeRegistry& r) {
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
  r.Register<RectTransform, Component>("RectTransform")
      .Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta)
      .Op("Stretch", &RectTransform::Stretch);

  r.Register<Canvas, Behaviour>("Canvas")
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Field("scaleMode", &Canvas::scaleMode)
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("scaleFactor", &Canvas::scaleFactor)
      .Op("SetSortingOrder", &Canvas::SetSortingOrder);

  r.Register<CanvasGroup, Behaviour>("CanvasGroup")
      .Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups)
      .Op("SetAlpha", &CanvasGroup::SetAlpha)
      .Op("SetInteractable", &CanvasGroup::SetInteractable)
      .Op("SetBlocksRaycasts", &CanvasGroup::SetBlocksRaycasts);

  r.Register<LayoutGroup, Behaviour>("LayoutGroup")
      .Field("axis", &LayoutGroup::axis)
      .Field("padding", &LayoutGroup::padding)
      .Field("spacing", &LayoutGroup::spacing)
      .Field("childAlignment", &LayoutGroup::childAlignment)
      .Field("childControlWidth", &LayoutGroup::childControlWidth)
      .Field("childControlHeight", &LayoutGroup::childControlHeight);

  r.Register<ContentSizeFitter, Behaviour>("ContentSizeFitter")
      .Field("horizontalFit", &ContentSizeFitter::horizontalFit)
      .Field("verticalFit", &ContentSizeFitter::verticalFit);
}

void RegisterGraphics(TypeRegistry& r) {
  r.Register<Graphic, Behaviour>("Graphic")
      .Field("color", &Graphic::color)
      .Field("raycastTarget", &Graphic::raycastTarget)
      .Op("SetRaycastTarget", &Graphic::SetRaycastTarget);

  r.Register<UiImage, Graphic>("Image")
      .Field("sprite", &UiImage::sprite)
      .Field("type", &UiImage::type)
      .Field("fillMethod", &UiImage::fillMethod)
      .Field("fillOrigin", &UiImage::fillOrigin)
      .Field("fillAmount", &UiImage::fillAmount)
      .Field("preserveAspect", &UiImage::preserveAspect)
      .Op("SetFillAmount", &UiImage::SetFillAmount);

  r.Register<Text, Graphic>("Text")
      .Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment)
      .Field("wrap", &Text::wrap)
      .Field("lineSpacing", &Text::lineSpacing)
      .Field("font", &Text::font)
      .Op("SetText", &Text::SetText)
      .Op("SetFontSize", &Text::SetFontSize);
}

void RegisterWidgets(TypeRegistry& r) {
  r.Register<Selectable, Behaviour>("Selectable")
      .Field("interactable", &Selectable::interactable)
      .Field("transition", &Selectable::transition)
      .Field("colors", &Selectable::colors)
      .Field("targetGraphic", &Selectable::targetGraphic)
      .Op("SetInteractable", &Selectable::SetInteractable);

  r.Register<Button, Selectable>("Button")
      .Field("onClick", &Button::onClick)
      .Field("onPress", &Button::onPress)
      .Field("onRelease", &Button::onRelease);

  r.Register<Toggle, Selectable>("Toggle")
      .Field("isOn", &Toggle::isOn)
      .Field("graphic", &Toggle::graphic)
      .Field("onValueChanged", &Toggle::onValueChanged)
      .Op("SetIsOn", &Toggle::SetIsOn)
      .Op("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify)
      .Op("Flip", &Toggle::Flip);

  r.Register<Slider, Selectable>("Slider")
      .Field("minValue", &Slider::minValue)
      .Field("maxValue", &Slider::maxValue)
      .Field("value", &Slider::value)
      .Field("wholeNumbers", &Slider::wholeNumbers)
      .Field("direction", &Slider::direction)
      .Field("fillRect", &Slider::fillRect)
      .Field("handleRect", &Slider::handleRect)
      .Field("onValueChanged", &Slider::onValueChanged)
      .Op("SetValue", &Slider::SetValue)
      .Op("SetValueWithoutNotify", &Slider::SetValueWithoutNotify)
      .Op("SetNormalizedValue", &Slider::SetNormalizedValue)
      .Op("SetMinValue", &Slider::SetMinValue)
      .Op("SetMaxValue", &Slider::SetMaxValue)
      .Op("SetWholeNumbers", &Slider::SetWholeNumbers);

  r.Register<ScrollRect, Behaviour>("ScrollRect")
      .Field("content", &ScrollRect::content)
      .Field("viewport", &ScrollRect::viewport)
      .Field("horizontal", &ScrollRect::horizontal)
      .Field("vertical", &ScrollRect::vertical)
      .Field("inertia", &ScrollRect::inertia)
      .Field("decelerationRate", &ScrollRect::decelerationRate)
      .Field("scrollSensitivity", &ScrollRect::scrollSensitivity)
      .Op("SetHorizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition)
      .Op("SetVerticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition)
      .Op("StopMovement", &ScrollRect::StopMovement);
}

void RegisterControls(TypeRegistry& r) {
  r.Register<OnScreenJoystick, Behaviour>("OnScreenJoystick")
      .Field("horizontalAxis", &OnScreenJoystick::horizontalAxis)
      .Field("verticalAxis", &OnScreenJoystick::verticalAxis)
      .Field("knob", &OnScreenJoystick::knob)
      .Field("movementRange", &OnScreenJoystick::movementRange);

  r.Register<OnScreenButton, Behaviour>("OnScreenButton").Field("buttonName", &OnScreenButton::buttonName);

  r.Register<DemoMarker, Behaviour>("DemoMarker")
      .Field("horizontalAxis", &DemoMarker::horizontalAxis)
      .Field("verticalAxis", &DemoMarker::verticalAxis)
      .Field("speed", &DemoMarker::speed)
      .Field("bounds", &DemoMarker::bounds)
      .Op("SetSpeed", &DemoMarker::SetSpeed)
      .Op("ResetPosition", &DemoMarker::ResetPosition);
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
  Resources::RegisterLoader<Sprite>([](const std::string& name) { return Sprite::Load(name); });
}

} // namespace tq
