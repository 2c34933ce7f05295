/*
 * Polls the button's state and mirrors it in two objects, at start and again in every LateUpdate,
 * so code that unlocks a level only has to change the button.
 */
#include "game/frontend/LevelCard.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"

bool LevelCard::Unlocked() const {
  const tq::Button* button = Button ? Button.Get() : GetGameObject().GetComponent<tq::Button>();
  return button && button->interactable;
}

void LevelCard::Refresh() {
  const bool open = Unlocked();
  // Lock is wrong exactly when its active state equals `open`; testing first keeps SetActive to
  // real changes.
  if (Lock && Lock->ActiveSelf() == open) Lock->SetActive(!open);
  if (Open && Open->ActiveSelf() != open) Open->SetActive(open);
}

void LevelCard::Reflect(tq::TypeRegistry& r) {
  r.Register<LevelCard, tq::Behaviour>("LevelCard")
      .Field("Button", &LevelCard::Button)
      .Field("Lock", &LevelCard::Lock)
      .Field("Open", &LevelCard::Open);
}
