#include "game/presentation/DialogueContinue.h"

#include "engine/input/Input.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/presentation/DialogueManager.h"

void DialogueContinue::Update() {
  DialogueManager* manager = DialogueManager::Instance();
  const bool open = manager && manager->isDialoging;
  // The press that opened the box (a Space that also started the talk) does not skip its first line.
  if (open && m_wasOpen && tq::Input::GetButtonDown(ButtonName)) manager->DisplayNextSentence();
  m_wasOpen = open;
}

void DialogueContinue::Reflect(tq::TypeRegistry& r) {
  r.Register<DialogueContinue, tq::Behaviour>("DialogueContinue").Field("ButtonName", &DialogueContinue::ButtonName);
}
