/*
 * Lets an event list press a button from code. The button's own onClick is invoked directly, so
 * its listeners run inside this call; with no button there is only a warning.
 */
#include "game/missions/ButtonInvoker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"

void ButtonInvoker::OnClickInvokeButtton() {
  if (tq::Button* button = Button.Get())
    button->onClick.Invoke();
  else
    tq::Log::Warning("ButtonInvoker on '{}' has no Button to press", GetGameObject().Name());
}

void ButtonInvoker::Reflect(tq::TypeRegistry& r) {
  r.Register<ButtonInvoker, tq::Behaviour>("ButtonInvoker")
      .Field("Button", &ButtonInvoker::Button)
      .Op("OnClickInvokeButtton", &ButtonInvoker::OnClickInvokeButtton);
}
