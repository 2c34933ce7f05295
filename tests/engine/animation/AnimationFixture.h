#pragma once
// A headless world with the animation system, and clips and controllers made from JSON text.

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/AnimationTypes.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/Avatar.h"
#include "engine/core/Transform.h"
#include "engine/io/Resources.h"
#include "tests/support/WorldFixture.h"

#include <nlohmann/json.hpp>

namespace tq::test {

class AnimationFixture : public WorldFixture {
protected:
  AnimationFixture() {
    RegisterAnimationTypes();
    Resources::ClearCache();
    world.AddSystem(animation, SystemRank::Animation);
  }
  ~AnimationFixture() override {
    world.DestroyAll();
    world.RemoveSystem(animation);
    Resources::ClearCache();
  }

  /// Parses `text` as a clip and makes it loadable as `name`.
  std::shared_ptr<AnimationClip> AddClip(const std::string& name, const std::string& text) {
    auto clip = AnimationClip::Parse(nlohmann::json::parse(text), name + ".json");
    EXPECT_TRUE(clip.Ok()) << clip.ErrorMessage();
    Resources::Add(name, clip.Value());
    return clip.Value();
  }
  /// A clip that holds object `path` at x = `x` (two keys so it has a length).
  std::shared_ptr<AnimationClip> AddHoldClip(const std::string& name, const std::string& path, float x,
                                             float length = 1.0f, bool loop = true) {
    return AddClip(
        name, nlohmann::json{{"length", length},
                             {"loop", loop},
                             {"curves",
                              {{{"path", path},
                                {"property", "position"},
                                {"interpolation", "linear"},
                                {"keys", {{{"t", 0}, {"value", {x, 0, 0}}}, {{"t", length}, {"value", {x, 0, 0}}}}}}}}}
                  .dump());
  }
  std::shared_ptr<AnimatorController> Controller(const std::string& text) {
    auto c = AnimatorController::Parse(nlohmann::json::parse(text), "test.json");
    EXPECT_TRUE(c.Ok()) << c.ErrorMessage();
    return c.Ok() ? c.Value() : nullptr;
  }
  /// An object with a child "Box" and an Animator running `controller`.
  Animator& Rig(std::shared_ptr<AnimatorController> controller, const std::string& name = "Rig") {
    GameObject& root = ActiveScene().CreateObject(name);
    GameObject& box = ActiveScene().CreateObject("Box");
    box.GetTransform().SetParent(&root.GetTransform(), false);
    auto& animator = root.AddComponent<Animator>();
    animator.SetController(std::move(controller));
    return animator;
  }
  static float BoxX(Animator& a) { return a.GetTransform().Find("Box")->LocalPosition().x; }

  AnimationSystem animation;
};

} // namespace tq::test
