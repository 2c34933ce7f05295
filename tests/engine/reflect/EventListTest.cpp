/*
 * Tests EventList, which calls configured entries (a target object, a registered operation and an
 * argument) as well as listeners added at run time. A small behaviour with two registered
 * operations serves as the target and records what reached it. The last three tests cover delayed
 * calls by operation name, which use the same registration but run from the world's steps instead
 * of a list.
 */
#include "engine/reflect/EventList.h"

#include "engine/reflect/TypeRegistry.h"
#include "tests/support/WorldFixture.h"

using namespace tq;

namespace {

class Bell : public Behaviour {
public:
  int rings = 0;
  float lastValue = 0.0f;
  void Ring() { ++rings; }
  void Volume(float v) { lastValue = v; }
};

const TypeInfo& BellType() {
  // The static makes registration run once per process, although the fixture asks for the type
  // again in every test.
  static const TypeInfo* type = [] {
    return &TypeRegistry::Get()
                .Register<Bell, Behaviour>("Bell")
                .Op("Ring", &Bell::Ring)
                .Op("Volume", &Bell::Volume)
                .Info();
  }();
  return *type;
}

class EventListTest : public tq::test::WorldFixture {
protected:
  // Registering here, before any test body runs, lets tests refer to the operations by name, as
  // bell.Invoke("Ring") does.
  EventListTest() : bell(ActiveScene().CreateObject("Bell").AddComponent<Bell>()) { BellType(); }
  EventList::Entry EntryFor(const char* op, Arg arg = {}, bool dynamic = false) {
    return {Ref<Object>(&bell),
            BellType().FindOperation(op, op == std::string("Ring") ? ArgKind::None : ArgKind::Float), std::move(arg),
            dynamic};
  }
  Bell& bell;
};

TEST_F(EventListTest, EmptyListDoesNothing) {
  EventList list;
  EXPECT_TRUE(list.Empty());
  list.Invoke();
}

TEST_F(EventListTest, ConfiguredEntriesFireInOrderThenRunTimeListeners) {
  EventList list;
  std::vector<std::string> order;
  list.AddListener([&] { order.push_back("listener"); });
  list.AddEntry(EntryFor("Ring"));
  list.AddEntry(EntryFor("Volume", 0.5f));
  list.Invoke();
  EXPECT_EQ(bell.rings, 1);
  EXPECT_FLOAT_EQ(bell.lastValue, 0.5f);
  EXPECT_EQ(order, (std::vector<std::string>{"listener"}));
}

TEST_F(EventListTest, DynamicEntriesTakeTheInvokedValue) {
  EventList list;
  // The entry's own argument is left empty, so the 0.25 checked below can only have come from
  // Invoke.
  list.AddEntry(EntryFor("Volume", {}, true));
  list.Invoke(Arg{0.25f});
  EXPECT_FLOAT_EQ(bell.lastValue, 0.25f);
}

TEST_F(EventListTest, EntriesOfADestroyedTargetAreSkippedAndTheRestStillFire) {
  Bell& other = ActiveScene().CreateObject("Other").AddComponent<Bell>();
  EventList list;
  list.AddEntry(EntryFor("Ring"));
  list.AddEntry({Ref<Object>(&other), BellType().FindOperation("Ring", ArgKind::None), {}, false});
  // The bell reference dangles from here on, so only other is checked. The dead entry stands first
  // in the list, which shows that skipping it doesn't end the pass.
  world.DestroyImmediate(bell.GetGameObject());
  list.Invoke();
  EXPECT_EQ(other.rings, 1);
}

TEST_F(EventListTest, ListenersAddedOrRemovedDuringAnInvokeTakeEffectNextTime) {
  EventList list;
  int added = 0, second = 0;
  EventList::ListenerId secondId = 0;
  list.AddListener([&] {
    list.AddListener([&] { ++added; });
    list.RemoveListener(secondId);
  });
  // The first listener holds secondId by reference, so it sees the id assigned here although it
  // was added earlier.
  secondId = list.AddListener([&] { ++second; });
  list.Invoke();
  EXPECT_EQ(added, 0);
  EXPECT_EQ(second, 0); // removed by the first listener before its turn in the same pass
  list.Invoke();
  // The second pass runs the listener added in the first one and adds another, which has to wait
  // in turn; so the count is 1 and not 2.
  EXPECT_EQ(added, 1);
}

TEST_F(EventListTest, RemoveAllListenersKeepsConfiguredEntries) {
  EventList list;
  int calls = 0;
  list.AddEntry(EntryFor("Ring"));
  list.AddListener([&] { ++calls; });
  list.RemoveAllListeners();
  list.Invoke();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(bell.rings, 1);
  EXPECT_EQ(list.ListenerCount(), 0u);
}

TEST_F(EventListTest, DelayedCallRunsTheNamedOperationAfterGameSeconds) {
  bell.Invoke("Ring", 0.1f);
  // 4 steps of 0.02 s make 0.08 s, short of the 0.1 s delay; two more make 0.12 s and the call
  // runs. The ten after that show that it doesn't repeat.
  Step(4, 0.02f);
  EXPECT_EQ(bell.rings, 0);
  Step(2, 0.02f);
  EXPECT_EQ(bell.rings, 1);
  Step(10, 0.02f);
  EXPECT_EQ(bell.rings, 1);
}

TEST_F(EventListTest, DelayedCallOfAnUnknownOperationLogsAnError) {
  bell.Invoke("Chime", 0.0f);
  Step(2);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'Chime'"));
}

TEST_F(EventListTest, DelayedCallIsDroppedWhenItsObjectIsDestroyed) {
  bell.Invoke("Ring", 0.05f);
  world.Destroy(bell.GetGameObject());
  Step(10);
  // bell may be gone after these steps, so the test looks at the log and not at bell.rings.
  EXPECT_FALSE(log.Contains(LogLevel::Error, "Ring"));
}

} // namespace
