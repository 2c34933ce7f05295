#include "game/demo/DemoTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/demo/DemoMarker.h"
#include "game/demo/EventTimer.h"
#include "game/demo/LogMessage.h"

void RegisterDemoTypes() {
  auto& r = tq::TypeRegistry::Get();
  r.Register<DemoMarker, tq::Behaviour>("DemoMarker")
      .Field("horizontalAxis", &DemoMarker::horizontalAxis)
      .Field("verticalAxis", &DemoMarker::verticalAxis)
      .Field("speed", &DemoMarker::speed)
      .Field("bounds", &DemoMarker::bounds)
      .Op("SetSpeed", &DemoMarker::SetSpeed)
      .Op("ResetPosition", &DemoMarker::ResetPosition);
  r.Register<EventTimer, tq::Behaviour>("EventTimer")
      .Field("Delay", &EventTimer::Delay)
      .Field("Repeat", &EventTimer::Repeat)
      .Field("OnElapsed", &EventTimer::OnElapsed)
      .Op("Restart", &EventTimer::Restart);
  r.Register<LogMessage, tq::Behaviour>("LogMessage").Field("Prefix", &LogMessage::Prefix).Op("Write", &LogMessage::Write);
}
