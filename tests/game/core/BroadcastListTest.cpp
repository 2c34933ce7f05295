/*
 * Pins down the calling rules of BroadcastList: order, duplicates, removal, and what happens when
 * a callback changes the list or destroys a target during a pass. Listeners write their labels
 * into one shared journal, and a test compares that journal with the expected sequence of calls.
 * Together the cases show that a pass works on the entries present when it began, but checks
 * whether each target is still alive just before calling it.
 */
#include "game/core/BroadcastList.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "tests/support/WorldFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A callback target that records its calls and can run a reaction from inside its callback.
class Listener : public tq::Behaviour {
public:
  // Make must set this before the first call, since Ping and Pong write through it unchecked.
  std::vector<std::string>* journal = nullptr;
  std::string label;
  std::function<void()> reaction;

  void Ping() {
    // The call is recorded before the reaction runs, so it counts even if the reaction changes the
    // list.
    journal->push_back(label);
    if (reaction) reaction();
  }
  void Pong() { journal->push_back(label + ".pong"); }
};

using Entry = BroadcastList::Entry;

class BroadcastListTest : public tq::test::WorldFixture {
protected:
  Listener& Make(const std::string& label) {
    auto& l = ActiveScene().CreateObject(label).AddComponent<Listener>();
    l.journal = &journal;
    l.label = label;
    return l;
  }
  // Builds a new entry on each use. Entries are equal when target and operation match, so a fresh
  // one can remove or count one appended earlier.
  static Entry Ping(Listener& l) { return Entry::Of<&Listener::Ping>(l); }
  // Clears the journal first, so the result holds the calls of this pass alone.
  std::vector<std::string> Pass() {
    journal.clear();
    list.Invoke();
    return journal;
  }

  BroadcastList list;
  std::vector<std::string> journal;
};

using Calls = std::vector<std::string>;

TEST_F(BroadcastListTest, EmptyListDoesNothing) {
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(Pass(), Calls{});
  list.Remove(Ping(Make("a"))); // removing from an empty list is harmless
  EXPECT_TRUE(list.Empty());
}

TEST_F(BroadcastListTest, CallsInAppendOrder) {
  Listener& a = Make("a");
  Listener& b = Make("b");
  Listener& c = Make("c");
  // The order b, a, c differs from the order of creation, so sorting by object age would not pass.
  list.Append(Ping(b));
  list.Append(Ping(a));
  list.Append(Ping(c));
  EXPECT_EQ(Pass(), (Calls{"b", "a", "c"}));
}

TEST_F(BroadcastListTest, DoubleRegistrationCallsTwiceAndOneRemovalTakesOneOff) {
  Listener& a = Make("a");
  list.Append(Ping(a));
  list.Append(Ping(a));
  EXPECT_EQ(list.CountOf(Ping(a)), 2u);
  EXPECT_EQ(Pass(), (Calls{"a", "a"}));
  list.Remove(Ping(a));
  EXPECT_EQ(Pass(), (Calls{"a"}));
  list.Remove(Ping(a));
  EXPECT_TRUE(list.Empty());
}

TEST_F(BroadcastListTest, RemoveTakesTheLastEqualEntryOnly) {
  Listener& a = Make("a");
  Listener& b = Make("b");
  list.Append(Ping(a));
  list.Append(Entry::Of<&Listener::Pong>(a));
  list.Append(Ping(b));
  list.Append(Ping(a));
  // The list is a, a.pong, b, a. Taking off the last match leaves a, a.pong, b; taking off the
  // first would have left a.pong, b, a.
  list.Remove(Ping(a));
  EXPECT_EQ(Pass(), (Calls{"a", "a.pong", "b"}));
}

TEST_F(BroadcastListTest, EntriesDifferByTargetAndByOperation) {
  Listener& a = Make("a");
  Listener& b = Make("b");
  list.Append(Ping(a));
  list.Append(Entry::Of<&Listener::Pong>(a));
  list.Remove(Ping(b));                       // same operation, other target
  list.Remove(Entry::Of<&Listener::Pong>(b)); // same operation, other target
  EXPECT_EQ(list.Count(), 2u);
  list.Remove(Entry::Of<&Listener::Pong>(a));
  EXPECT_EQ(Pass(), (Calls{"a"}));
}

TEST_F(BroadcastListTest, ACallbackThatRemovesItselfIsNotCalledAgainAndTheOthersStillRun) {
  Listener& a = Make("a");
  Listener& self = Make("self");
  Listener& c = Make("c");
  // Runs while the pass is under way. The removal must not make the pass skip c, which comes next.
  self.reaction = [&] { list.Remove(Ping(self)); };
  list.Append(Ping(a));
  list.Append(Ping(self));
  list.Append(Ping(c));
  EXPECT_EQ(Pass(), (Calls{"a", "self", "c"}));
  EXPECT_EQ(Pass(), (Calls{"a", "c"}));
}

TEST_F(BroadcastListTest, OneRemovedByAnEarlierCallbackIsStillCalledInThatPass) {
  Listener& a = Make("a");
  Listener& b = Make("b");
  // Unlike a destroyed target, a removed one is still called in the current pass, so a listener
  // must cope with one late call after it was taken off.
  a.reaction = [&] { list.Remove(Ping(b)); };
  list.Append(Ping(a));
  list.Append(Ping(b));
  EXPECT_EQ(Pass(), (Calls{"a", "b"}));
  EXPECT_EQ(Pass(), (Calls{"a"}));
}

TEST_F(BroadcastListTest, OneAppendedDuringAPassIsFirstCalledInTheNext) {
  Listener& a = Make("a");
  Listener& late = Make("late");
  bool appended = false;
  a.reaction = [&] {
    // The flag limits this to one append; otherwise the list would grow with each pass.
    if (!appended) list.Append(Ping(late));
    appended = true;
  };
  list.Append(Ping(a));
  EXPECT_EQ(Pass(), (Calls{"a"}));
  EXPECT_EQ(Pass(), (Calls{"a", "late"}));
}

TEST_F(BroadcastListTest, ACopyKeepsItsEntriesWhenTheOriginalChanges) {
  Listener& a = Make("a");
  Listener& b = Make("b");
  list.Append(Ping(a));
  // The copy has its own entries: it still calls a after the original has lost a and gained b.
  const BroadcastList copy = list;
  list.Append(Ping(b));
  list.Remove(Ping(a));
  journal.clear();
  copy.Invoke();
  EXPECT_EQ(journal, (Calls{"a"}));
  EXPECT_EQ(Pass(), (Calls{"b"}));
}

TEST_F(BroadcastListTest, DestroyedTargetsAreSkippedAndCanStillBeRemoved) {
  Listener& a = Make("a");
  Listener& gone = Make("gone");
  list.Append(Ping(gone));
  list.Append(Ping(a));
  // Made while the target is still alive, because building an entry needs the listener. It still
  // equals the stored entry after the target is gone, which is what makes the removal work.
  const Entry stale = Ping(gone);
  world.DestroyImmediate(gone.GetGameObject());
  EXPECT_EQ(Pass(), (Calls{"a"}));
  list.Remove(stale);
  EXPECT_EQ(list.Count(), 1u);
}

TEST_F(BroadcastListTest, ATargetDestroyedEarlierInThePassIsNotCalled) {
  Listener& killer = Make("killer");
  Listener& victim = Make("victim");
  // The victim is alive when the pass begins and gone when its turn comes, so a check made only at
  // the start would not be enough.
  killer.reaction = [&] { world.DestroyImmediate(victim.GetGameObject()); };
  list.Append(Ping(killer));
  list.Append(Ping(victim));
  EXPECT_EQ(Pass(), (Calls{"killer"}));
}

} // namespace
