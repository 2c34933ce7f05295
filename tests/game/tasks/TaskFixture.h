#pragma once
// A headless level for the workshop jobs: the game fixture with animation and physics, small
// controllers made of named clips and states, and an event journal that records which lists
// fired, in order.

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Resources.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/reflect/EventList.h"
#include "tests/game/LevelFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace game_test {

struct ClipSpec {
  std::string name;
  float length = 1.0f;
};

class TaskFixture : public LevelFixture {
protected:
  TaskFixture() {
    tq::Resources::ClearCache();
    world.AddSystem<tq::AnimationSystem>(tq::SystemRank::Animation);
    physics = &world.AddSystem<tq::PhysicsSystem>(tq::SystemRank::Physics);
    input = &world.AddSystem<tq::InputSystem>(tq::SystemRank::Input);
  }
  ~TaskFixture() override { tq::Resources::ClearCache(); }

  /// A controller whose clip list is `clips` in this order (names may repeat) and whose states
  /// are `states`, each without motion.
  std::shared_ptr<tq::AnimatorController> Controller(const std::vector<ClipSpec>& clips,
                                                     const std::vector<std::string>& stateNames) {
    nlohmann::json states = nlohmann::json::array();
    int serial = 0;
    for (const ClipSpec& c : clips) {
      // Resources hold one clip per name; repeated names get distinct resources named alike.
      const std::string resource = c.name + "#" + std::to_string(serial++);
      auto clip = tq::AnimationClip::Parse(
          nlohmann::json{{"length", c.length}, {"loop", false}, {"curves", nlohmann::json::array()}},
          resource + ".json");
      EXPECT_TRUE(clip.Ok()) << clip.ErrorMessage();
      tq::Resources::Add(resource, clip.Value());
      clip.Value()->name = c.name;
      states.push_back({{"name", "clip state " + resource}, {"clip", resource}});
    }
    for (const std::string& s : stateNames) states.push_back({{"name", s}});
    auto c = tq::AnimatorController::Parse(
        nlohmann::json{{"layers", {{{"name", "Base"}, {"defaultState", states[0]["name"]}, {"states", states}}}}},
        "test.json");
    EXPECT_TRUE(c.Ok()) << c.ErrorMessage();
    return c.Ok() ? c.Value() : nullptr;
  }
  /// Adds an Animator running `controller` to `object`.
  tq::Animator& Animate(tq::GameObject& object, std::shared_ptr<tq::AnimatorController> controller) {
    auto& a = object.AddComponent<tq::Animator>();
    a.SetController(std::move(controller));
    return a;
  }
  /// The state layer 0 of `a` is in after this frame's evaluation.
  static std::string StateOf(tq::Animator& a) {
    a.Evaluate(0.0f);
    return std::string(a.GetCurrentAnimatorStateInfo(0).name);
  }

  /// Records "<label>" in the journal each time `list` fires.
  void Record(tq::EventList& list, std::string label) {
    list.AddListener([this, label] { journal.push_back(label); });
  }
  int Fired(const std::string& label) const {
    return static_cast<int>(std::count(journal.begin(), journal.end(), label));
  }

  /// Steps whole frames of 0.02 s covering `seconds`.
  void StepSeconds(float seconds) { Step(static_cast<int>(seconds / 0.02f + 0.5f), 0.02f); }

  tq::PhysicsSystem* physics = nullptr;
  tq::InputSystem* input = nullptr;
  std::vector<std::string> journal;
};

} // namespace game_test
