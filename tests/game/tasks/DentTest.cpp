/*
 * Follows a dent being pulled out: while RemoveDent is held, a slider climbs and the blend shape
 * weight of the current dent falls. The figures rest on 14 slider units a second, so 100 units
 * take about 7.14 s. At 100 the current dent's event fires and the slider returns to 0. Some tests
 * hold and step frames; others set the slider and call CompeletCheck directly, which tests the
 * choice of event without any timing.
 */
#include "game/tasks/Dent.h"

#include "engine/render/MeshBuilder.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Slider.h"
#include "tests/game/tasks/TaskFixture.h"

#include <gtest/gtest.h>

namespace game_test {
namespace {

class DentTest : public TaskFixture {
protected:
  void SetUp() override {
    dent = &NewSceneObject<Dent>("DentJob");
    tq::Scene& scene = *dent->GetGameObject().GetScene();
    slider = &scene.CreateObject("DentSlider").AddComponent<tq::Slider>();
    // The slider gets the same 0 to 100 scale as the weights, so during the first fill the two add
    // up to 100.
    slider->maxValue = 100.0f;
    dent->DentSlider = slider;
    tq::GameObject& door = scene.CreateObject("Door");
    body = &door.AddComponent<tq::SkinnedMeshRenderer>();
    auto mesh = std::make_shared<tq::Mesh>(tq::MeshBuilder::Box({1, 1, 0.1f}));
    // Shape, tool and event share one number from 0 to 3, and the dent's index picks among them.
    for (int i = 0; i < 4; ++i)
      mesh->AddBlendShape(
          {"Dent" + std::to_string(i), std::vector<glm::vec3>(mesh->VertexCount(), glm::vec3(0, 0, -0.01f)), {}});
    body->SetSharedMesh(mesh);
    dent->EffectedBody = &door;
    for (int i = 0; i < 4; ++i) {
      tool[i] =
          &Animate(scene.CreateObject("Puller" + std::to_string(i)), Controller({{"Pull", 1.0f}}, {"idle", "pull"}));
      dent->DentRemover.emplace_back(&tool[i]->GetGameObject());
    }
    Record(dent->OnDentOneComplete, "dent 0");
    Record(dent->OnDentTwoComplete, "dent 1");
    Record(dent->OnDentThreeComplete, "dent 2");
    Record(dent->OnDentForthComplete, "dent 3");
    RunLevel();
    Step();
    for (int i = 0; i < 4; ++i) body->SetBlendShapeWeight(i, 100.0f);
  }
  Dent* dent = nullptr;
  tq::Slider* slider = nullptr;
  tq::SkinnedMeshRenderer* body = nullptr;
  tq::Animator* tool[4] = {};
};

TEST_F(DentTest, HoldingThreeAndAHalfSecondsLeavesFortyNineAndReleasingFreezes) {
  dent->RemoveDent(true);
  StepSeconds(3.5f);
  EXPECT_NEAR(slider->Value(), 49.0f, 0.3f);
  EXPECT_NEAR(body->GetBlendShapeWeight(0), 51.0f, 0.3f);
  EXPECT_EQ(body->GetBlendShapeWeight(1), 100.0f) << "only the current dent moves";
  EXPECT_TRUE(tool[0]->Enabled());
  EXPECT_EQ(StateOf(*tool[0]), "pull");
  const float held = slider->Value();
  dent->RemoveDent(false);
  StepSeconds(1.0f);
  EXPECT_EQ(slider->Value(), held);
  EXPECT_NEAR(body->GetBlendShapeWeight(0), 100.0f - held, 0.3f);
  EXPECT_FALSE(tool[0]->Enabled()) << "the tool freezes where it is";
  EXPECT_TRUE(journal.empty());
}

TEST_F(DentTest, HoldingPastCompletionFiresTheDentAndFillsAgain) {
  dent->RemoveDent(true);
  // This comes to 360 frames at 0.28 units each: the slider passes 100 on frame 358 and holds
  // about two frames of new filling, 0.56, when checked.
  StepSeconds(100.0f / 14.0f + 0.05f);
  EXPECT_EQ(journal, std::vector<std::string>{"dent 0"});
  EXPECT_LT(slider->Value(), 2.0f) << "the slider starts again from 0";
  EXPECT_EQ(body->GetBlendShapeWeight(0), 0.0f) << "the weight keeps falling, to the mesh's floor";
  StepSeconds(100.0f / 14.0f);
  EXPECT_EQ(journal, (std::vector<std::string>{"dent 0", "dent 0"})) << "the same dent again while held";
}

TEST_F(DentTest, OnlyTheCurrentDentsEventFires) {
  struct Case {
    int index;
    std::vector<std::string> fired;
  } cases[] = {{0, {"dent 0"}}, {1, {"dent 1"}}, {2, {"dent 2"}}, {3, {"dent 3"}}, {4, {}}, {-1, {}}};
  // Indexes 4 and -1 match no dent, so nothing fires and the slider stays at 100 instead of
  // returning to 0.
  for (const Case& c : cases) {
    journal.clear();
    dent->Index_(c.index);
    slider->SetValue(100.0f);
    dent->CompeletCheck();
    EXPECT_EQ(journal, c.fired) << "index " << c.index;
    EXPECT_EQ(slider->Value(), c.fired.empty() ? 100.0f : 0.0f) << "index " << c.index;
  }
}

TEST_F(DentTest, MovingTheIndexOnFromTheEventFiresNothingMoreInThatCheck) {
  // Runs after the fixture's recorder, which was added first. Were the new index tested against
  // the same full slider, dent 1 would be recorded too.
  dent->OnDentOneComplete.AddListener([this] { dent->Index_(1); });
  slider->SetValue(100.0f);
  dent->CompeletCheck();
  EXPECT_EQ(journal, std::vector<std::string>{"dent 0"});
  EXPECT_EQ(dent->index, 1);
}

TEST_F(DentTest, ALongFrameIsTestedOnTheClampedSlider) {
  slider->SetValue(99.0f);
  dent->RemoveDent(true);
  // 99 plus 4.2 would be 103.2; the slider stops at its maximum of 100, and that still counts as
  // complete.
  Step(1, 0.3f); // 4.2 slider units in one frame
  EXPECT_EQ(journal, std::vector<std::string>{"dent 0"});
  EXPECT_EQ(slider->Value(), 0.0f);
}

} // namespace
} // namespace game_test
