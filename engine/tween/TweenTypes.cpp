/*
 * Publishes the tween component to the type registry: three enums as pairs of name and number,
 * then the component's fields and callable operations. The names are string literals, so renaming
 * a C++ member does not change them.
 */
#include "engine/tween/TweenTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tween.h"

namespace tq {

void RegisterTweenTypes() {
  auto& registry = TypeRegistry::Get();
  // The numbers are written out by hand and do not follow an enumerator that is moved or inserted;
  // such a change has to be made here too.
  registry.RegisterEnum<TweenType>("TweenType", {{"Move", 0}, {"Rotate", 1}, {"Scale", 2}, {"Fade", 3}, {"Color", 4}});
  registry.RegisterEnum<TweenLoopType>("TweenLoopType", {{"Restart", 0}, {"Yoyo", 1}});
  // After Linear each curve takes three numbers in the order In, Out, InOut: sine starts at 1,
  // quad at 4, cubic at 7.
  registry.RegisterEnum<Ease>(
      "Ease", {{"Linear", 0},      {"InSine", 1},        {"OutSine", 2},     {"InOutSine", 3},  {"InQuad", 4},
               {"OutQuad", 5},     {"InOutQuad", 6},     {"InCubic", 7},     {"OutCubic", 8},   {"InOutCubic", 9},
               {"InQuart", 10},    {"OutQuart", 11},     {"InOutQuart", 12}, {"InExpo", 13},    {"OutExpo", 14},
               {"InOutExpo", 15},  {"InBack", 16},       {"OutBack", 17},    {"InOutBack", 18}, {"InElastic", 19},
               {"OutElastic", 20}, {"InOutElastic", 21}, {"InBounce", 22},   {"OutBounce", 23}, {"InOutBounce", 24}});
  // "Ease" is the one field here whose registered name differs from its member, EaseType.
  registry.Register<Tween, Behaviour>("Tween")
      .Field("Type", &Tween::Type)
      .Field("Target", &Tween::Target)
      .Field("UseFrom", &Tween::UseFrom)
      .Field("Relative", &Tween::Relative)
      .Field("From", &Tween::From)
      .Field("To", &Tween::To)
      .Field("FromAlpha", &Tween::FromAlpha)
      .Field("ToAlpha", &Tween::ToAlpha)
      .Field("FromColor", &Tween::FromColor)
      .Field("ToColor", &Tween::ToColor)
      .Field("Duration", &Tween::Duration)
      .Field("Delay", &Tween::Delay)
      .Field("Ease", &Tween::EaseType)
      .Field("Loops", &Tween::Loops)
      .Field("LoopType", &Tween::LoopType)
      .Field("AutoPlay", &Tween::AutoPlay)
      .Field("OnComplete", &Tween::OnComplete)
      .Field("OnRewind", &Tween::OnRewind)
      .Op("Restart", &Tween::Restart)
      .Op("PlayForward", &Tween::PlayForward)
      .Op("PlayBackwards", &Tween::PlayBackwards)
      .Op("Toggle", &Tween::Toggle)
      .Op("Play", &Tween::Play)
      .Op("Pause", &Tween::Pause)
      .Op("Rewind", &Tween::Rewind)
      .Op("Complete", &Tween::Complete);
}

} // namespace tq
