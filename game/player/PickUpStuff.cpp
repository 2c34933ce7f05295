/*
 * Makes an object follow a bone of the player's skeleton. PickAndDrop looks up the current player
 * through the GameManager and stores its Animator, and Update places the object at the chosen bone
 * each frame while LerpPosition is set. The same call hands the player's full-body solver to the
 * StateIK beside this component, when there is one.
 */
#include "game/player/PickUpStuff.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ik/FullBodyBipedIK.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/core/GameManager.h"
#include "game/player/StateIK.h"

#include <fmt/format.h>

void PickUpStuff::Start() { IK = GetGameObject().GetComponent<StateIK>(); }

void PickUpStuff::PickAndDrop(bool status) {
  GameManager* hub = GameManager::Instance();
  tq::GameObject* player = hub ? hub->Player.Get() : nullptr;
  if (!player) {
    tq::Log::Warning("PickUpStuff on '{}': the GameManager has no Player to carry it", GetGameObject().Name());
    // The flag is stored even without a player, so Pick reflects the last request and not whether
    // a carrier was found.
    Pick = status;
    return;
  }
  // The lookup runs for a drop as well as a pick, and the Animator stays set afterwards; Update's
  // following depends on LerpPosition, not on Pick.
  m_Animator = player->GetComponent<tq::Animator>();
  Holder = &player->GetTransform();
  if (StateIK* ik = IK.Get()) ik->Body = player->GetComponentInChildren<tq::FullBodyBipedIK>(true);
  Pick = status;
}

void PickUpStuff::Update() {
  if (!LerpPosition) return;
  tq::Animator* animator = m_Animator.Get();
  tq::Transform* bone = animator ? animator->GetBoneTransform(BoneToFollow) : nullptr;
  // With no Animator yet, or no such bone on it, the object stays where it is.
  if (!bone) return;
  tq::Transform& t = GetTransform();
  // The offset runs along the object's own axes, not the bone's: (0, 0, 0.1) puts it 0.1 m ahead
  // of the bone in the direction the object faces. Its rotation is left alone.
  t.SetPosition(bone->Position() + t.Forward() * PositionOffset.z + t.Up() * PositionOffset.y +
                t.Right() * PositionOffset.x);
}

void PickUpStuff::Reflect(tq::TypeRegistry& r) {
  r.Register<PickUpStuff, tq::Behaviour>("PickUpStuff")
      .FieldFn("BoneToFollow",
               [](PickUpStuff& p, const nlohmann::json& v, tq::LoadContext& ctx) -> tq::Result<void> {
                 std::string name;
                 if (auto read = tq::FieldCodec<std::string>::Read(name, v, ctx); !read) return read;
                 const auto bone = tq::HumanBoneFromName(name);
                 if (!bone) return tq::Error{fmt::format("'{}' is not a humanoid bone (e.g. \"RightHand\")", name)};
                 p.BoneToFollow = *bone;
                 return {};
               })
      .Field("PositionOffset", &PickUpStuff::PositionOffset)
      .Field("PosOffset", &PickUpStuff::PosOffset)
      .Field("RotationOffset", &PickUpStuff::RotationOffset)
      .Field("m_Animator", &PickUpStuff::m_Animator)
      .Field("wait", &PickUpStuff::wait)
      .Field("LerpPosition", &PickUpStuff::LerpPosition)
      .Field("Holder", &PickUpStuff::Holder)
      .Field("Pick", &PickUpStuff::Pick)
      .Op("PickAndDrop", &PickUpStuff::PickAndDrop);
}
