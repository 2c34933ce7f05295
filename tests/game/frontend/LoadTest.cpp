// The timed loading overlay: one at a time, each gone 5 s after its own start, and which object
// it takes away.

#include "game/frontend/load.h"

#include "tests/game/LevelFixture.h"

namespace game_test {
namespace {

class LoadTest : public LevelFixture {
protected:
  // An overlay object `name` with the component on a child (or on itself when `self`).
  tq::GameObject& AddOverlay(tq::Scene& scene, const std::string& name, bool self = false) {
    tq::GameObject& root = scene.CreateObject(name);
    tq::GameObject& holder = self ? tq::Scene::CreateChild(root, "1") : root;
    tq::Scene::CreateChild(holder, "Spinner").AddComponent<load>();
    return root;
  }
  bool Alive(std::string_view name) { return world.Find(name) != nullptr; }
  static constexpr float kStep = 0.25f; // seconds per frame, under the engine's cap
};

TEST_F(LoadTest, ASecondOverlayRemovesItselfAtOnceAndTheFirstGoesAfterFiveSeconds) {
  tq::Scene& scene = NewScene("Menu");
  AddOverlay(scene, "First");
  RunLevel();
  Step(1, kStep); // the first starts and registers
  tq::GameObject& other = world.ActiveScene().CreateObject("Second");
  tq::Scene::CreateChild(other, "Spinner").AddComponent<load>();
  Step(1, kStep);
  EXPECT_FALSE(Alive("Second")) << "removed at its start";
  EXPECT_TRUE(Alive("First"));
  ASSERT_NE(load::instance.Get(), nullptr);
  Step(14, kStep); // 4 s after the first one's start
  EXPECT_TRUE(Alive("First"));
  Step(5, kStep);
  EXPECT_FALSE(Alive("First"));
  EXPECT_EQ(load::instance.Get(), nullptr);
}

TEST_F(LoadTest, UnderAParentNamedOneOnlyTheComponentsObjectIsTheOverlay) {
  tq::Scene& scene = NewScene("Menu");
  AddOverlay(scene, "Panel", true);
  RunLevel();
  Step(24, kStep);
  ASSERT_TRUE(Alive("Panel"));
  const tq::GameObject& marker = *world.Find("Panel")->Children()[0];
  EXPECT_EQ(marker.Name(), "1");
  EXPECT_TRUE(marker.Children().empty()) << "the spinner went, the parent named 1 stayed";
}

TEST_F(LoadTest, AfterTheFirstIsGoneANewOneRegisters) {
  tq::Scene& scene = NewScene("Menu");
  AddOverlay(scene, "First");
  RunLevel();
  Step(24, kStep);
  ASSERT_FALSE(Alive("First"));
  tq::GameObject& next = world.ActiveScene().CreateObject("Next");
  tq::Scene::CreateChild(next, "Spinner").AddComponent<load>();
  Step(1, kStep);
  EXPECT_TRUE(Alive("Next"));
  EXPECT_NE(load::instance.Get(), nullptr);
}

} // namespace
} // namespace game_test
