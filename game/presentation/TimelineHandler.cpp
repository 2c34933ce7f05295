/*
 * Caches the character's components at creation, then removes or restores its animation controller
 * and foot grounding as cutscenes start and end.
 */
#include "game/presentation/TimelineHandler.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/ik/GrounderIK.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"

void TimelineHandler::Awake() {
  tq::GameObject& self = GetGameObject();
  m_Animator = tq::Ref<tq::Animator>(self.GetComponent<tq::Animator>());
  // Kept from the start because IsTimeLine(true) clears the animator's controller, and this copy
  // is what gets put back.
  if (m_Animator) AnimatorController = m_Animator->SharedController();
  grounder = tq::Ref<tq::GrounderIK>(self.GetComponent<tq::GrounderIK>());
  collider = tq::Ref<tq::Collider>(self.GetComponent<tq::Collider>());
  rigidbody = tq::Ref<tq::Rigidbody>(self.GetComponent<tq::Rigidbody>());
}

void TimelineHandler::IsTimeLine(bool timeline) {
  if (tq::Animator* animator = m_Animator.Get()) animator->SetController(timeline ? nullptr : AnimatorController);
  // Searched again among the children, as Awake looks on this object alone; with no grounder
  // found, only the animator changes.
  grounder = tq::Ref<tq::GrounderIK>(GetGameObject().GetComponentInChildren<tq::GrounderIK>());
  if (tq::GrounderIK* g = grounder.Get()) g->SetEnabled(!timeline);
}

void TimelineHandler::Reflect(tq::TypeRegistry& r) {
  r.Register<TimelineHandler, tq::Behaviour>("TimelineHandler").Op("IsTimeLine", &TimelineHandler::IsTimeLine);
}
