/*
 * Loads scenes from JSON text and from the test content folder, then follows them into a running
 * world. Gadget has registered fields of many kinds and operations that record their calls, so a
 * test can compare what the JSON said with what arrived. The base fixture registers these types
 * and sets the content root before a test body runs. The error suite feeds in one faulty scene per
 * case, and the manager fixture adds a SceneManager to the world's systems, so that each Step()
 * moves a requested load on.
 */
#include "engine/io/SceneLoader.h"

#include "engine/core/Transform.h"
#include "engine/io/IoTypes.h"
#include "engine/io/Resources.h"
#include "engine/io/SceneManager.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/WorldFixture.h"

#include <nlohmann/json.hpp>

using namespace tq;
using nlohmann::json;

namespace {

enum class Mode { Idle, Busy };

// Nested inside a Gadget field: a scene writes it as an object keyed by the registered names, as
// in {"gain": 3, "steps": [1, 2]}.
struct Tuning {
  using IsFieldRecord = void;
  float gain = 1.0f;
  std::vector<int> steps;
};

// The members down to OnFire are registered below and can be set from a scene. A new field must be
// registered there too, as a scene key with no registered field is an error.
class Gadget : public Behaviour {
public:
  bool Flag = false;
  int Count = 0;
  float Speed = 0.0f;
  std::string Label;
  glm::vec3 Offset{0.0f};
  glm::quat Turn{1, 0, 0, 0};
  Color Tint;
  Mode State = Mode::Idle;
  std::vector<float> Weights;
  Tuning Settings;
  Ref<GameObject> Buddy;
  Ref<Transform> Anchor;
  Ref<Gadget> Peer;
  LayerMask Layers;
  EventList OnFire;

  // These are not registered, so a scene can't set them. The operations write here, which shows
  // which one ran and what argument it got.
  int calls = 0;
  float lastFloat = 0;
  int lastInt = 0;
  std::string lastString;
  Ref<Transform> lastTransform;
  void Ping() { ++calls; }
  // The two overloads write to different members, so a wrong choice between float and int leaves
  // its value in the wrong place.
  void Set(float v) { lastFloat = v; }
  void Set(int v) { lastInt = v; }
  void Say(const std::string& s) { lastString = s; }
  void Point(Transform* t) { lastTransform = Ref<Transform>(t); }
};

void RegisterTestTypes() {
  // The registry outlives a single test while the fixture's constructor runs for each one, so the
  // flag keeps the types from being registered twice.
  static bool done = false;
  if (done) return;
  done = true;
  auto& reg = TypeRegistry::Get();
  reg.RegisterEnum<Mode>("Mode", {{"Idle", 0}, {"Busy", 1}});
  reg.RegisterRecord<Tuning>("Tuning").Field("gain", &Tuning::gain).Field("steps", &Tuning::steps);
  // The quoted names are the keys and operation names that scene texts use. Set is overloaded, so
  // its two entries spell out the signature; &Gadget::Set alone would be ambiguous.
  reg.Register<Gadget, Behaviour>("Gadget")
      .Field("Flag", &Gadget::Flag)
      .Field("Count", &Gadget::Count)
      .Field("Speed", &Gadget::Speed)
      .Field("Label", &Gadget::Label)
      .Field("Offset", &Gadget::Offset)
      .Field("Turn", &Gadget::Turn)
      .Field("Tint", &Gadget::Tint)
      .Field("State", &Gadget::State)
      .Field("Weights", &Gadget::Weights)
      .Field("Settings", &Gadget::Settings)
      .Field("Buddy", &Gadget::Buddy)
      .Field("Anchor", &Gadget::Anchor)
      .Field("Peer", &Gadget::Peer)
      .Field("Layers", &Gadget::Layers)
      .Field("OnFire", &Gadget::OnFire)
      .Op("Ping", &Gadget::Ping)
      .Op<void(float)>("Set", &Gadget::Set)
      .Op<void(int)>("Set", &Gadget::Set)
      .Op("Say", &Gadget::Say)
      .Op("Point", &Gadget::Point);
  RegisterIoTypes();
}

class SceneLoaderTest : public tq::test::WorldFixture {
protected:
  SceneLoaderTest() {
    RegisterTestTypes();
    // The root is a static setting, so it is set for each test and doesn't depend on what ran
    // before.
    Resources::SetContentRoot(std::string(TORQWAY_TEST_DATA) + "/content");
  }

  // Loads under the file name test.json, which the error tests expect at the front of each
  // message. json::parse throws on malformed text, so a text passed here must be valid JSON even
  // where its content is meant to be refused.
  Result<std::unique_ptr<Scene>> LoadJson(const std::string& text, SceneLoader::Errors* errors = nullptr) {
    return SceneLoader::Load(json::parse(text), "test.json", "Test", -1, errors);
  }
};

TEST_F(SceneLoaderTest, EveryFieldKindIsReadByName) {
  // A refers to B and B/C, which come later in the text, so this also covers references to objects
  // that haven't been read yet. A '#' in a reference picks a component of the object before it.
  auto scene = LoadJson(R"({"objects": [
    {"name": "A", "tag": "Player", "layer": 8, "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
     "components": [{"type": "Gadget", "Flag": true, "Count": 7, "Speed": 2.5, "Label": "héllo",
       "Offset": [1, 0, -1], "Turn": {"euler": [0, 180, 0]}, "Tint": "#ff000080", "State": "Busy",
       "Weights": [0, 50, 100], "Settings": {"gain": 3, "steps": [1, 2]},
       "Buddy": {"ref": "B"}, "Anchor": {"ref": "B/C"}, "Peer": {"ref": "B/C#Gadget"}, "Layers": [0, 8],
       "enabled": false}]},
    {"name": "B", "children": [{"name": "C", "components": [{"type": "Gadget"}]}]}]})");
  ASSERT_TRUE(scene) << scene.ErrorMessage();
  GameObject& a = *scene.Value()->Roots()[0];
  GameObject& c = *scene.Value()->Roots()[1]->Children()[0];
  auto* g = a.GetComponent<Gadget>();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(a.Tag(), "Player");
  EXPECT_EQ(a.Layer(), 8);
  // The single number 2 is a uniform scale, so y gets it as well.
  EXPECT_FLOAT_EQ(a.GetTransform().LocalScale().y, 2.0f);
  // A turn of 90 about Y takes the forward axis onto +X, so the angles in the file are degrees.
  EXPECT_NEAR(a.GetTransform().Forward().x, 1.0f, 1e-5);
  EXPECT_TRUE(g->Flag);
  EXPECT_EQ(g->Count, 7);
  EXPECT_FLOAT_EQ(g->Speed, 2.5f);
  EXPECT_EQ(g->Label, "héllo");
  EXPECT_FLOAT_EQ(g->Offset.z, -1.0f);
  // A half turn about Y is the quaternion with y = 1 and the rest 0, or its negative, which is the
  // same rotation. Hence the absolute value.
  EXPECT_NEAR(std::abs(g->Turn.y), 1.0f, 1e-5);
  // The last two hex digits are the alpha: 0x80 is 128, so the result is 128 / 255, about 0.502.
  EXPECT_NEAR(g->Tint.a, 128 / 255.0f, 1e-5);
  EXPECT_EQ(g->State, Mode::Busy);
  EXPECT_EQ(g->Weights.size(), 3u);
  EXPECT_FLOAT_EQ(g->Settings.gain, 3.0f);
  EXPECT_EQ(g->Settings.steps, (std::vector<int>{1, 2}));
  EXPECT_EQ(g->Buddy.Get(), scene.Value()->Roots()[1].get());
  EXPECT_EQ(g->Anchor.Get(), &c.GetTransform());
  EXPECT_EQ(g->Peer.Get(), c.GetComponent<Gadget>());
  // The list holds layer numbers, not mask bits: [0, 8] contains 0 and 8 but not 1.
  EXPECT_TRUE(g->Layers.Contains(8));
  EXPECT_FALSE(g->Layers.Contains(1));
  // Gadget's own registration has no "enabled" entry, yet the key is accepted beside its fields.
  EXPECT_FALSE(g->Enabled());
}

TEST_F(SceneLoaderTest, EventListsCallOperationsInOrderWithOverloadsByArgumentType) {
  // The JSON type of the argument picks the overload: 4 goes to Set(int) and 1.5 to Set(float).
  // Point takes a Transform, so the reference to object A hands over A's transform. The last
  // target has no '#', so SetActive is called on the object itself.
  auto scene = LoadJson(R"({"objects": [
    {"name": "A", "components": [{"type": "Gadget", "OnFire": [
       {"target": "B#Gadget", "op": "Ping"},
       {"target": "B#Gadget", "op": "Set", "arg": 4},
       {"target": "B#Gadget", "op": "Set", "arg": 1.5},
       {"target": "B#Gadget", "op": "Say", "arg": "hi"},
       {"target": "B#Gadget", "op": "Point", "arg": {"ref": "A"}},
       {"target": "B", "op": "SetActive", "arg": false}]}]},
    {"name": "B", "components": [{"type": "Gadget"}]}]})");
  ASSERT_TRUE(scene) << scene.ErrorMessage();
  // The world takes over the scene here, so from now on the objects are looked up through the
  // world and no longer through the result.
  world.RunScene(std::move(scene.Value()));
  GameObject* a = world.Find("A");
  GameObject* b = world.Find("B");
  auto* target = b->GetComponent<Gadget>();
  a->GetComponent<Gadget>()->OnFire.Invoke();
  EXPECT_EQ(target->calls, 1);
  EXPECT_EQ(target->lastInt, 4);
  EXPECT_FLOAT_EQ(target->lastFloat, 1.5f);
  EXPECT_EQ(target->lastString, "hi");
  EXPECT_EQ(target->lastTransform.Get(), &a->GetTransform());
  EXPECT_FALSE(b->ActiveSelf());
}

TEST_F(SceneLoaderTest, RunTimeListenersAreKeptApartFromConfiguredEntries) {
  auto scene = LoadJson(R"({"objects": [{"name": "A", "components": [{"type": "Gadget",
      "OnFire": [{"target": "A#Gadget", "op": "Ping"}]}]}]})");
  ASSERT_TRUE(scene) << scene.ErrorMessage();
  world.RunScene(std::move(scene.Value()));
  auto* g = world.Find("A")->GetComponent<Gadget>();
  int runtime = 0;
  g->OnFire.AddListener([&] { ++runtime; });
  g->OnFire.Invoke();
  // This drops the listener added in code but not the entry from the scene. Of the two Invoke()
  // calls the lambda therefore sees one, while Ping sees both.
  g->OnFire.RemoveAllListeners();
  g->OnFire.Invoke();
  EXPECT_EQ(runtime, 1);
  EXPECT_EQ(g->calls, 2);
}

// A faulty scene with the one error it must give: what becomes the test's name, pointer is the
// JSON Pointer to the faulty value, and fragment is a part of the message, so that the rest of the
// wording may change.
struct ErrorCase {
  const char* what;
  // A std::string because one case puts its text together at run time, around a name of 300
  // letters.
  std::string json;
  const char* pointer;
  const char* fragment;
};

class SceneErrorTest : public SceneLoaderTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(SceneErrorTest, IsReportedWithFileAndJsonPathAndNothingIsBuilt) {
  const ErrorCase& c = GetParam();
  SceneLoader::Errors errors;
  auto scene = LoadJson(c.json, &errors);
  EXPECT_FALSE(scene);
  // Exactly one: a fault must not draw follow-up errors about the same spot.
  ASSERT_EQ(errors.size(), 1u) << scene.ErrorMessage();
  // Searching backwards from position 0 can match only at the very front, so a result of 0 means
  // that the message starts with, say, "test.json: /objects/0/colour: ".
  EXPECT_EQ(errors[0].rfind(std::string("test.json: ") + c.pointer + ": ", 0), 0u) << errors[0];
  EXPECT_NE(errors[0].find(c.fragment), std::string::npos) << errors[0];
}

// Each text holds a single fault, or the count of one error would fail. The two range cases use
// numbers that fit a double but not a float, whose limit is about 3.4e38: 1e300 and -1e39.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SceneErrorTest,
    ::testing::Values(
        ErrorCase{"unknown type", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                  "/objects/0/components/0/type", "unknown component type 'Nope'"},
        ErrorCase{"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "Cuont": 1}]}]})",
                  "/objects/0/components/0/Cuont", "no field 'Cuont'"},
        ErrorCase{"wrong value type",
                  R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "Count": "seven"}]}]})",
                  "/objects/0/components/0/Count", "expected an integer, got a string"},
        ErrorCase{"wrong element type",
                  R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "Weights": [1, "x"]}]}]})",
                  "/objects/0/components/0/Weights/1", "expected a number"},
        ErrorCase{"dangling reference",
                  R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "Buddy": {"ref": "Ghost/X"}}]}]})",
                  "/objects/0/components/0/Buddy", "no object at 'Ghost/X'"},
        ErrorCase{
            "reference to a missing component",
            R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "Peer": {"ref": "B"}}]}, {"name": "B"}]})",
            "/objects/0/components/0/Peer", "has no Gadget component"},
        ErrorCase{
            "unknown operation",
            R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "OnFire": [{"target": "A#Gadget", "op": "Pong"}]}]}]})",
            "/objects/0/components/0/OnFire/0/op", "has no operation 'Pong'"},
        ErrorCase{
            "unknown argument type",
            R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "OnFire": [{"target": "A#Gadget", "op": "Ping", "arg": true}]}]}]})",
            "/objects/0/components/0/OnFire/0/arg", "takes no bool argument"},
        ErrorCase{
            "event target missing",
            R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "OnFire": [{"target": "Z", "op": "Ping"}]}]}]})",
            "/objects/0/components/0/OnFire/0/target", "no object at 'Z'"},
        ErrorCase{"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})", "/objects/0/colour",
                  "unknown key"},
        ErrorCase{"bad enum name",
                  R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "State": "Sleeping"}]}]})",
                  "/objects/0/components/0/State", "not a value of Mode"},
        ErrorCase{"missing template", R"({"objects": [{"template": "Nowhere"}]})", "/objects/0/template",
                  "no template named 'Nowhere'"},
        ErrorCase{"template name too long for a file",
                  R"({"objects": [{"template": ")" + std::string(300, 'x') + R"("}]})", "/objects/0/template",
                  "File name too long"},
        ErrorCase{"number beyond the float range",
                  R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "Speed": 1e300}]}]})",
                  "/objects/0/components/0/Speed", "out of the float range"},
        ErrorCase{"element beyond the float range",
                  R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "Weights": [1, -1e39]}]}]})",
                  "/objects/0/components/0/Weights/1", "out of the float range"}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores here, so "unknown type" becomes
      // "unknown_type". The names must stay unique after that. The cast is needed because isalnum
      // is undefined for negative char values.
      std::string n = info.param.what;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(SceneLoaderTest, AllErrorsOfAFileAreReportedTogether) {
  SceneLoader::Errors errors;
  // Three faults in different places: the unknown type, 1.5 for an integer field, and layer 40 on
  // the second object. The loader has to carry on after each one to find the next.
  auto scene =
      LoadJson(R"({"objects": [{"name": "A", "components": [{"type": "Nope"}, {"type": "Gadget", "Count": 1.5}]},
                                        {"name": "B", "layer": 40}]})",
               &errors);
  EXPECT_FALSE(scene);
  EXPECT_EQ(errors.size(), 3u);
}

TEST_F(SceneLoaderTest, TemplateInstancesTakeOverridesAndResolveTheirOwnReferences) {
  // Override keys are paths inside the copy: "Arm#Gadget" sets fields of a component and "Arm/Tip"
  // changes an object. The Buddy reference reaches out of the copy, to a root of the scene.
  auto scene = LoadJson(R"({"objects": [
    {"name": "Target"},
    {"template": "Widget", "name": "Left", "position": [-1, 0, 0],
     "override": {"Arm#Gadget": {"Count": 9, "Buddy": {"ref": "Target"}}, "Arm/Tip": {"active": false}}},
    {"template": "Widget", "name": "Right"}]})");
  ASSERT_TRUE(scene) << scene.ErrorMessage();
  const auto& roots = scene.Value()->Roots();
  ASSERT_EQ(roots.size(), 3u);
  GameObject& left = *roots[1];
  GameObject& right = *roots[2];
  EXPECT_EQ(left.Name(), "Left");
  auto* leftArm = left.GetTransform().Find("Arm")->GetGameObject().GetComponent<Gadget>();
  auto* rightArm = right.GetTransform().Find("Arm")->GetGameObject().GetComponent<Gadget>();
  EXPECT_EQ(leftArm->Count, 9);
  EXPECT_EQ(rightArm->Count, 3); // the template's value
  EXPECT_EQ(leftArm->Buddy.Get(), roots[0].get());
  // Each copy's internal reference points into that copy.
  EXPECT_EQ(rightArm->Anchor.Get(), &right.GetTransform());
  EXPECT_EQ(leftArm->Anchor.Get(), &left.GetTransform());
  EXPECT_FALSE(left.GetTransform().Find("Arm/Tip")->GetGameObject().ActiveSelf());
  EXPECT_TRUE(right.GetTransform().Find("Arm/Tip")->GetGameObject().ActiveSelf());
}

TEST_F(SceneLoaderTest, OverridesAddComponentsAndChildrenInsideATemplateCopy) {
  // References inside an override are looked up from the scene's roots, so the copy's own arm is
  // written as "Left/Arm#Gadget", with the name given to the copy and not the template's.
  auto scene = LoadJson(R"({"objects": [
    {"name": "Target"},
    {"template": "Widget", "name": "Left",
     "override": {"Arm/Tip": {"components": [{"type": "Gadget", "Count": 4, "Buddy": {"ref": "Target"},
                                              "Peer": {"ref": "Left/Arm#Gadget"}}],
                              "children": [{"name": "Extra", "position": [0, 1, 0]}]}}},
    {"template": "Widget", "name": "Right"}]})");
  ASSERT_TRUE(scene) << scene.ErrorMessage();
  const auto& roots = scene.Value()->Roots();
  GameObject& tip = roots[1]->GetTransform().Find("Arm/Tip")->GetGameObject();
  auto* added = tip.GetComponent<Gadget>();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->Count, 4);
  EXPECT_EQ(added->Buddy.Get(), roots[0].get());
  EXPECT_EQ(added->Peer.Get(), roots[1]->GetTransform().Find("Arm")->GetGameObject().GetComponent<Gadget>());
  ASSERT_NE(tip.GetTransform().Find("Extra"), nullptr);
  EXPECT_EQ(roots[2]->GetTransform().Find("Arm/Tip")->GetGameObject().GetComponent<Gadget>(), nullptr)
      << "the other copy is untouched";
}

TEST_F(SceneLoaderTest, AnUnknownTypeAddedByAnOverrideNamesItsPath) {
  auto scene = LoadJson(R"({"objects": [
    {"template": "Widget", "name": "Left", "override": {"Arm/Tip": {"components": [{"type": "NoSuchThing"}]}}}]})");
  ASSERT_FALSE(scene);
  // JSON Pointer writes a '/' inside a key as ~1, so the key "Arm/Tip" shows up as Arm~1Tip and
  // isn't taken for two steps.
  EXPECT_NE(scene.ErrorMessage().find("/objects/0/override/Arm~1Tip/components/0/type"), std::string::npos)
      << scene.ErrorMessage();
}

TEST_F(SceneLoaderTest, InstantiatedTemplateIsNamedCloneAndStartsItsLifecycle) {
  // Instantiate is given no scene, so an empty one is run first for the copy to land in.
  world.RunScene(std::make_unique<Scene>("Run"));
  GameObject* copy = SceneLoader::Instantiate("Widget");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name(), "Widget(Clone)");
  EXPECT_TRUE(copy->ActiveInHierarchy());
  // Looked up before the second copy is made, since that one comes from the same template and the
  // name might no longer be unique.
  EXPECT_EQ(world.Find("Widget(Clone)"), copy);
  GameObject& holder = world.ActiveScene().CreateObject("Holder");
  GameObject* nested = SceneLoader::Instantiate("Widget", &holder.GetTransform());
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->Parent(), &holder);
}

class SceneManagerTest : public SceneLoaderTest {
protected:
  // The build list comes from the same content folder. The tests rely on First being at index 0
  // and Second at index 1.
  SceneManagerTest() : manager(world, BuildList::Load(std::string(TORQWAY_TEST_DATA) + "/content").Value()) {
    world.AddSystem(manager, SystemRank::Scenes);
  }
  // The manager is destroyed before the base fixture and its world, so it has to leave the world's
  // systems first.
  ~SceneManagerTest() override { world.RemoveSystem(manager); }
  SceneManager manager;
};

TEST_F(SceneManagerTest, AsyncLoadProgressRisesOverSeveralFramesToNineTenthsThenIsDone) {
  // RunNow switches at once, without a Step(), so First is already active when the load is
  // requested.
  ASSERT_TRUE(manager.RunNow(0));
  auto op = SceneManager::LoadSceneAsync("Second");
  ASSERT_NE(op, nullptr);
  std::vector<float> seen;
  // The limit of 20 frames keeps a load that never finishes from hanging the test. Progress is
  // read before each Step(), so the first reading comes from before any work was done.
  while (!op->IsDone() && seen.size() < 20) {
    seen.push_back(op->Progress());
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "First");
    Step();
  }
  ASSERT_TRUE(op->IsDone());
  EXPECT_GE(seen.size(), 4u);
  // Equal neighbours count as sorted: progress may stand still for a frame but must not fall.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_FLOAT_EQ(seen.front(), 0.0f);
  // The loop ends as soon as the operation is done, so the last reading is from the frame before
  // the switch: 0.9 and not 1.
  EXPECT_FLOAT_EQ(seen.back(), 0.9f);
  EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Second");
  EXPECT_EQ(SceneManager::GetActiveScene().BuildIndex(), 1);
  EXPECT_NE(world.Find("SecondThing"), nullptr);
}

TEST_F(SceneManagerTest, LoadingASceneOutsideTheBuildLogsAnErrorAndChangesNothing) {
  ASSERT_TRUE(manager.RunNow(0));
  EXPECT_FALSE(SceneManager::LoadScene("Menu"));
  EXPECT_EQ(SceneManager::LoadSceneAsync("Menu"), nullptr);
  EXPECT_FALSE(SceneManager::LoadScene(7));
  // A load that was wrongly queued would only show after some frames, so a few are run before the
  // scene is checked.
  Step(5);
  EXPECT_EQ(SceneManager::GetActiveScene().Name(), "First");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'Menu' couldn't be loaded"));
}

TEST_F(SceneManagerTest, SynchronousLoadSwitchesAtTheEndOfTheFrame) {
  ASSERT_TRUE(manager.RunNow(0));
  EXPECT_TRUE(SceneManager::LoadScene(1));
  // LoadScene only asks for the switch. The old scene stays active until the frame is over, so
  // code that runs later in the same frame still finds its objects.
  EXPECT_EQ(SceneManager::GetActiveScene().Name(), "First");
  Step();
  EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Second");
}

TEST_F(SceneManagerTest, ABrokenSceneFileFailsTheAsyncLoadAndKeepsTheCurrentScene) {
  ASSERT_TRUE(manager.RunNow(0));
  auto op = SceneManager::LoadSceneAsync("Broken");
  // The request itself is accepted, and the fault only comes out while the file is loaded. The
  // operation then ends as done and failed, so code that waits for IsDone() must also ask
  // Failed().
  ASSERT_NE(op, nullptr);
  Step(6);
  EXPECT_TRUE(op->IsDone());
  EXPECT_TRUE(op->Failed());
  EXPECT_EQ(SceneManager::GetActiveScene().Name(), "First");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Broken.json"));
}

} // namespace
