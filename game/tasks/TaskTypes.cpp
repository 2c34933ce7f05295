/*
 * Passes the shared type registry to the Reflect function of each workshop component included
 * here, which adds that component's fields and operations to it.
 */
#include "game/tasks/TaskTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/tasks/ChangeOil.h"
#include "game/tasks/ChangeSparkPlug.h"
#include "game/tasks/ChangeTyres.h"
#include "game/tasks/ChangeWheelsMechnics.h"
#include "game/tasks/CraneCont.h"
#include "game/tasks/Dent.h"
#include "game/tasks/DoTweenToggle.h"
#include "game/tasks/MantianSpeed.h"
#include "game/tasks/MoveCar.h"
#include "game/tasks/Screw.h"
#include "game/tasks/ScrewHighlighter.h"
#include "game/tasks/SpeedTesting.h"
#include "game/tasks/WheelAccelration.h"

void RegisterTaskTypes() {
  // Components are listed by hand: a new one needs its header included above and its own call
  // here, or this function leaves it unregistered.
  auto& r = tq::TypeRegistry::Get();
  ChangeTyres::Reflect(r);
  Screw::Reflect(r);
  ScrewHighlighter::Reflect(r);
  ChangeWheelsMechnics::Reflect(r);
  ChangeOil::Reflect(r);
  ChangeSparkPlug::Reflect(r);
  Dent::Reflect(r);
  CraneCont::Reflect(r);
  SpeedTesting::Reflect(r);
  WheelAccelration::Reflect(r);
  MantianSpeed::Reflect(r);
  MoveCar::Reflect(r);
  DoTweenToggle::Reflect(r);
}
