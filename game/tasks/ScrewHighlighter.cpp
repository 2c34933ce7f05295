/*
 * Switches the outline on the same object back on when this behaviour is disabled, and does
 * nothing if there is no outline.
 */
#include "game/tasks/ScrewHighlighter.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/OutlineEffect.h"

void ScrewHighlighter::OnDisable() {
  if (auto* outline = GetGameObject().GetComponent<tq::OutlineEffect>()) outline->SetEnabled(true);
}

void ScrewHighlighter::Reflect(tq::TypeRegistry& r) { r.Register<ScrewHighlighter, tq::Behaviour>("ScrewHighlighter"); }
