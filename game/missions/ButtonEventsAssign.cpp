/*
 * Binds a button to this component for a single press. AssignEvents installs one listener, and
 * that listener runs Events, which fires the lists and undoes the binding. ConditionalEvents is
 * read at click time, so a relay added or removed while the button is showing still counts.
 */
#include "game/missions/ButtonEventsAssign.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "game/core/UIManager.h"
#include "game/missions/ConditionalTriggerEvents.h"

void ButtonEventsAssign::AssignEvents() {
  // The HUD button is stored in the field, so later calls reuse it.
  if (!Button)
    if (UIManager* ui = UIManager::Instance()) Button = ui->ActionButton;
  tq::Button* button = Button.Get();
  if (!button) {
    tq::Log::Error("ButtonEventsAssign on '{}': no Button is set and the scene has no HUD action button",
                   GetGameObject().Name());
    return;
  }
  button->GetGameObject().SetActive(true);
  // Without this, calling AssignEvents twice would run Events twice for one press.
  button->onClick.RemoveAllListeners();
  // Captures a Ref and tests it at click time, since the button can outlive this component.
  button->onClick.AddListener([self = tq::Ref<ButtonEventsAssign>(this)] {
    if (ButtonEventsAssign* owner = self.Get()) owner->Events();
  });
}

void ButtonEventsAssign::AddConditionalEvent(ConditionalTriggerEvents* events) { ConditionalEvents = events; }

void ButtonEventsAssign::RemoveConditionalEvent() { ConditionalEvents = nullptr; }

void ButtonEventsAssign::Events() {
  OnButtonClick.Invoke();
  if (ConditionalTriggerEvents* relay = ConditionalEvents.Get()) relay->OnTriggerEvent.Invoke();
  // Read again here, because entries of the lists above may have removed the button.
  if (tq::Button* button = Button.Get()) {
    button->onClick.RemoveAllListeners();
    button->GetGameObject().SetActive(false);
  }
}

void ButtonEventsAssign::Reflect(tq::TypeRegistry& r) {
  r.Register<ButtonEventsAssign, tq::Behaviour>("ButtonEventsAssign")
      .Field("Button", &ButtonEventsAssign::Button)
      .Field("OnButtonClick", &ButtonEventsAssign::OnButtonClick)
      .Field("ConditionalEvents", &ButtonEventsAssign::ConditionalEvents)
      .Op("AssignEvents", &ButtonEventsAssign::AssignEvents)
      .Op("AddConditionalEvent", &ButtonEventsAssign::AddConditionalEvent)
      .Op("RemoveConditionalEvent", &ButtonEventsAssign::RemoveConditionalEvent);
}
