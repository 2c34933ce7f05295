// The shipped "Characters" stage, run headless: five people, four actions, IK hands on the
// bench, and a walker that patrols and then follows the stick.

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/app/App.h"
#include "engine/core/Transform.h"
#include "engine/ik/IkSystem.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Resources.h"
#include "engine/io/SceneLoader.h"
#include "game/GameTypes.h"
#include "game/player/CharacterModel.h"
#include "game/player/CharacterShowcase.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace tq::test {
namespace {

// Loads the Characters stage from its JSON file and runs it with input, animation and IK but no
// window. The constructor registers the types, sets the content root and adds the systems before
// the scene starts, so that its components find all of them in place. The tests then step whole
// frames and read the result from bone positions, animator states and the walker's path. One looks
// at the four standing people, the other at the walker before and after a stick is injected.
class CharactersScene : public WorldFixture {
protected:
  CharactersScene() {
    RegisterEngineTypes();
    RegisterGameTypes();
    const auto content = std::filesystem::path(TORQWAY_SOURCE_DIR) / "content";
    Resources::ClearCache();
    Resources::SetContentRoot(content);
    world.AddSystem(input, SystemRank::Input);
    world.AddSystem(animation, SystemRank::Animation);
    world.AddSystem(ik, SystemRank::Ik);
    auto scene = SceneLoader::LoadFile(content / "scenes" / "Characters.json", "Characters", 0);
    // A failed load is reported here, and the check below keeps the missing scene from being run.
    EXPECT_TRUE(scene.Ok()) << scene.ErrorMessage();
    if (scene) world.RunScene(std::move(scene.Value()));
  }
  ~CharactersScene() override {
    world.DestroyAll();
    // The systems are members and die before the base fixture's world, so they are taken out
    // first, in the reverse order of adding.
    world.RemoveSystem(ik);
    world.RemoveSystem(animation);
    world.RemoveSystem(input);
    Resources::ClearCache();
  }
  GameObject& Get(const char* path) {
    GameObject* o = world.Find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  InputSystem input;
  AnimationSystem animation;
  IkSystem ik;
};

TEST_F(CharactersScene, FivePeopleEachPlayTheirActionAndTheHandsRestOnTheBench) {
  Step(90, 1.0f / 60.0f);
  std::vector<CharacterModel*> models;
  // Looks at root objects alone, so a character placed below another object would not be counted.
  for (const auto& root : ActiveScene().Roots())
    if (auto* m = root->GetComponent<CharacterModel>()) models.push_back(m);
  EXPECT_EQ(models.size(), 5u);
  for (const char* name : {"Apprentice", "Mechanic", "Boss", "CustomerA"}) {
    GameObject& c = Get(name);
    // The expected state comes from the scene's own data, so giving a person another action in the
    // JSON file needs no change here.
    const std::string& action = c.GetComponent<CharacterShowcase>()->ActionState;
    EXPECT_FALSE(action.empty()) << name;
    EXPECT_TRUE(c.GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName(action))
        << name << " plays " << action;
  }
  Animator& apprentice = *Get("Apprentice").GetComponent<Animator>();
  const glm::vec3 left = Get("Stage/Workbench/LeftGrip").GetTransform().Position();
  const glm::vec3 right = Get("Stage/Workbench/RightGrip").GetTransform().Position();
  // The grips are the IK targets; within 1 cm means that the solver's result, and not just the
  // clip, places the hands.
  EXPECT_LT(glm::length(apprentice.GetBoneTransform(HumanBone::LeftHand)->Position() - left), 0.01f);
  EXPECT_LT(glm::length(apprentice.GetBoneTransform(HumanBone::RightHand)->Position() - right), 0.01f);
}

TEST_F(CharactersScene, TheWalkerPatrolsAndThenFollowsTheStick) {
  Transform& walker = Get("CustomerB").GetTransform();
  // A copy of the position, whereas walker is a reference whose position moves on with the steps.
  const glm::vec3 start = walker.Position();
  Step(90, 1.0f / 60.0f);
  EXPECT_GT(glm::length(walker.Position() - start), 0.8f) << "patrolling by root motion";
  EXPECT_TRUE(Get("CustomerB").GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Grounded"));
  // 150 frames outlast the two spans of 60 below, so the stick stays pushed through the last
  // check.
  input.InjectAxis("Vertical", 1.0f, 150);
  Step(60, 1.0f / 60.0f);
  // The first second goes to leaving the patrol, turning and speeding up; the distance is measured
  // over the second one, where 1.5 m is more than a walk covers.
  const glm::vec3 steered = walker.Position();
  Step(60, 1.0f / 60.0f);
  EXPECT_GT(walker.Position().z - steered.z, 1.5f) << "running away from the camera";
  EXPECT_GT(Get("CustomerB").GetComponent<Animator>()->GetFloat("Forward"), 0.8f);
}

} // namespace
} // namespace tq::test
