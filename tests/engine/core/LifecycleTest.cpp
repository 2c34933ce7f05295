/*
 * Checks the order and timing of behaviour callbacks, object lifetime, references and searches in
 * a running world. Probes append "label.Callback" to a shared journal, and tests compare the whole
 * journal, so an extra, missing or misplaced callback fails. Journals are cleared after set-up to
 * leave just the calls under test. A frame of 0.001 s is too short for a fixed step and keeps
 * FixedUpdate out of the expected lists.
 */
#include "engine/core/Transform.h"
#include "tests/support/WorldFixture.h"

#include <memory>

using namespace tq;
using tq::test::Probe;

namespace {

class LifecycleTest : public tq::test::WorldFixture {
protected:
  // journal belongs to this derived class and is gone by the time the base destructor runs, so the
  // objects have to be destroyed here.
  ~LifecycleTest() override { world.DestroyAll(); } // probes write to the journal until then

  // Journal and label are set after AddComponent returns, so a callback run inside that call could
  // not be recorded under them. Tests that expect Awake therefore add the probe to an inactive
  // object or to a scene that is not running yet.
  Probe& AddProbe(GameObject& o, const std::string& label) {
    auto& p = o.AddComponent<Probe>();
    p.journal = &journal;
    p.label = label;
    return p;
  }
  std::vector<std::string> journal;
};

// Awake and OnEnable run as a pair for each object, parent before child, while the frame's phases
// each pass over all objects before the next phase begins. The disabled C still gets Awake, but no
// OnEnable, Start or updates.
TEST_F(LifecycleTest, SceneLoadRunsCreationAndEnablePerObjectThenStartsBeforeTheFirstFrame) {
  auto scene = std::make_unique<Scene>("Load");
  GameObject& a = scene->CreateObject("A");
  AddProbe(a, "A");
  GameObject& b = Scene::CreateChild(a, "B");
  AddProbe(b, "B");
  GameObject& c = scene->CreateObject("C");
  AddProbe(c, "C").SetEnabled(false);
  world.RunScene(std::move(scene));

  EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "C.Awake"}));
  journal.clear();
  // 0.02 s is exactly one fixed step, which falls between Start and Update.
  Step(1, 0.02f);
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Start", "B.Start", "A.FixedUpdate", "B.FixedUpdate", "A.Update",
                                               "B.Update", "A.LateUpdate", "B.LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectActivatedLaterGetsCreationAndEnableThenStartBeforeItsFirstUpdate) {
  GameObject& a = ActiveScene().CreateObject("Late");
  a.SetActive(false);
  AddProbe(a, "L");
  Step(2);
  EXPECT_TRUE(journal.empty());

  // Activation runs Awake and OnEnable inside the call; Start waits for the next frame.
  a.SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"L.Awake", "L.OnEnable"}));
  journal.clear();
  Step(1, 0.001f); // too short for a fixed step
  EXPECT_EQ(journal, (std::vector<std::string>{"L.Start", "L.Update", "L.LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivatingRunsDisableOnceAndReactivatingEnablesWithoutASecondAwakeOrStart) {
  GameObject& a = ActiveScene().CreateObject("A");
  AddProbe(a, "A");
  Step(1, 0.001f);
  journal.clear();
  a.SetActive(false);
  // The object is already inactive, so this call must add no second OnDisable.
  a.SetActive(false);
  a.SetActive(true);
  Step(1, 0.001f);
  EXPECT_EQ(journal, (std::vector<std::string>{"A.OnDisable", "A.OnEnable", "A.Update", "A.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveParentKeepsChildInactiveUntilItIsActivated) {
  GameObject& parent = ActiveScene().CreateObject("P");
  parent.SetActive(false);
  GameObject& child = Scene::CreateChild(parent, "C");
  AddProbe(child, "C");
  // The child's own flag stays true under an inactive parent; callbacks depend on the state of the
  // whole chain.
  EXPECT_TRUE(child.ActiveSelf());
  EXPECT_FALSE(child.ActiveInHierarchy());
  EXPECT_TRUE(journal.empty());
  parent.SetActive(true);
  EXPECT_TRUE(child.ActiveInHierarchy());
  EXPECT_EQ(journal, (std::vector<std::string>{"C.Awake", "C.OnEnable"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndImmediateDestroyIsNot) {
  GameObject& a = ActiveScene().CreateObject("A");
  Probe& probe = AddProbe(a, "A");
  Ref<GameObject> ref(&a);
  Ref<Probe> probeRef(&probe);
  Step(1, 0.001f);
  journal.clear();

  // Only marks the object: references hold and updates run until the frame ends, then OnDisable
  // comes before OnDestroy.
  world.Destroy(a);
  EXPECT_TRUE(ref);
  Step(1, 0.001f); // still updates in the frame of the destroy
  EXPECT_FALSE(ref);
  EXPECT_FALSE(probeRef);
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"}));

  GameObject& b = ActiveScene().CreateObject("B");
  Ref<GameObject> refB(&b);
  world.DestroyImmediate(b);
  EXPECT_FALSE(refB);
  // Zero roots shows that both a and b have left the scene's list, b without a frame in between.
  EXPECT_EQ(ActiveScene().Roots().size(), 0u);
}

TEST_F(LifecycleTest, RefReadsAsNoneForEveryDestroyedDescendantAndComponent) {
  GameObject& root = ActiveScene().CreateObject("Root");
  GameObject& child = Scene::CreateChild(root, "Child");
  Ref<Transform> childTransform(&child.GetTransform());
  Ref<GameObject> childRef(&child);
  Ref<Probe> never;
  EXPECT_FALSE(never);
  // Only the root is named, yet references to the child and to the child's transform must read as
  // none too.
  world.DestroyImmediate(root);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(childTransform);
  EXPECT_EQ(childRef, nullptr);
}

TEST_F(LifecycleTest, FindLooksAtActiveObjectsByNameAndPath) {
  GameObject& root = ActiveScene().CreateObject("Root");
  GameObject& child = Scene::CreateChild(root, "Child");
  Scene::CreateChild(child, "Leaf");
  // A bare name is found at any depth, here two levels below the root; a path starts at a root.
  EXPECT_EQ(world.Find("Leaf"), &child.GetTransform().Find("Leaf")->GetGameObject());
  EXPECT_NE(world.Find("Root/Child/Leaf"), nullptr);
  // Leaf's own flag is untouched, but an inactive ancestor hides it from the search.
  child.SetActive(false);
  EXPECT_EQ(world.Find("Leaf"), nullptr);
  EXPECT_EQ(world.Find("Root/Child"), nullptr);
}

TEST_F(LifecycleTest, FindFirstReturnsTheFirstComponentOfATypeOnAnActiveObject) {
  GameObject& a = ActiveScene().CreateObject("A");
  a.SetActive(false);
  Probe& hidden = AddProbe(a, "hidden");
  GameObject& b = ActiveScene().CreateObject("B");
  Probe& shown = AddProbe(b, "shown");
  EXPECT_EQ(world.FindFirst<Probe>(), &shown);
  a.SetActive(true);
  // a was activated last and still comes first, so activation order does not decide.
  EXPECT_EQ(world.FindFirst<Probe>(), &hidden);
}

TEST_F(LifecycleTest, PersistentObjectsSurviveASceneSwitchAndOthersAreDestroyed) {
  GameObject& keep = ActiveScene().CreateObject("Keep");
  AddProbe(keep, "K");
  GameObject& drop = ActiveScene().CreateObject("Drop");
  AddProbe(drop, "D");
  world.DontDestroyOnLoad(keep);
  Ref<GameObject> keepRef(&keep), dropRef(&drop);
  Step(1, 0.001f);
  journal.clear();

  world.SwitchSceneAtEndOfFrame(std::make_unique<Scene>("Next"));
  // The switch is only pending here; the old scene lives until the coming frame ends.
  EXPECT_TRUE(dropRef);
  Step(1, 0.001f);
  EXPECT_TRUE(keepRef);
  EXPECT_FALSE(dropRef);
  EXPECT_EQ(world.ActiveScene().Name(), "Next");
  EXPECT_EQ(world.Find("Keep"), &keep);
}

// Guards the walk over the roots against changes made by Awake. If Keeper leaves slot 0 during its
// own Awake, Second slides into that slot, and a plain index walk would continue at slot 1 and
// never wake Second. Gone does the same to Third.
TEST_F(LifecycleTest, RootsAfterOneThatMovesOrDestroysItselfInAwakeStillStart) {
  struct Keeper : Behaviour {
    void Awake() override { World::Running().DontDestroyOnLoad(GetGameObject()); }
  };
  struct SelfDestroyer : Behaviour {
    void Awake() override { World::Running().DestroyImmediate(GetGameObject()); }
  };
  auto scene = std::make_unique<Scene>("Load");
  scene->CreateObject("Keeper").AddComponent<Keeper>();
  AddProbe(scene->CreateObject("Second"), "Second");
  scene->CreateObject("Gone").AddComponent<SelfDestroyer>();
  AddProbe(scene->CreateObject("Third"), "Third");
  world.RunScene(std::move(scene));
  Step(1, 0.001f);
  EXPECT_EQ(journal, (std::vector<std::string>{"Second.Awake", "Second.OnEnable", "Third.Awake", "Third.OnEnable",
                                               "Second.Start", "Third.Start", "Second.Update", "Third.Update",
                                               "Second.LateUpdate", "Third.LateUpdate"}));
  EXPECT_NE(world.Find("Keeper"), nullptr);
  EXPECT_EQ(world.Find("Gone"), nullptr);
}

// RunScene must tear the old scene down before making the new one active, so OnDestroy still sees
// the old scene's name.
TEST_F(LifecycleTest, TeardownCallbacksOfTheOldSceneCanStillSearchIt) {
  struct Searcher : Behaviour {
    std::string* seen = nullptr;
    void OnDestroy() override { *seen = World::Running().ActiveScene().Name(); }
  };
  std::string seen;
  ActiveScene().CreateObject("S").AddComponent<Searcher>().seen = &seen;
  world.RunScene(std::make_unique<Scene>("Next"));
  EXPECT_EQ(seen, "Untitled");
  EXPECT_EQ(world.ActiveScene().Name(), "Next");
}

// Enabling during Update runs OnEnable at once, but neither Update nor LateUpdate may run before
// Start, so the rest of that frame passes the probe by. Enabler repeats its call in the second
// frame, which adds no second OnEnable.
TEST_F(LifecycleTest, UpdateOfABehaviourEnabledDuringUpdateWaitsForItsStartNextFrame) {
  struct Enabler : Behaviour {
    Behaviour* other = nullptr;
    void Update() override { other->SetEnabled(true); }
  };
  GameObject& a = ActiveScene().CreateObject("A");
  auto& enabler = a.AddComponent<Enabler>();
  Probe& late = AddProbe(a, "P");
  late.SetEnabled(false);
  enabler.other = &late;
  // Drops what disabling the probe above may have written.
  journal.clear();
  Step(1, 0.001f);
  EXPECT_EQ(journal, (std::vector<std::string>{"P.OnEnable"}));
  journal.clear();
  Step(1, 0.001f);
  EXPECT_EQ(journal, (std::vector<std::string>{"P.Start", "P.Update", "P.LateUpdate"}));
}

} // namespace
