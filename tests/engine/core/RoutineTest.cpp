/*
 * Checks routines, which are coroutines started on a behaviour and resumed by the world's frames,
 * and the clock they wait on. A test starts a routine, steps the world and reads counters that the
 * routine changes through pointers. RoutineCount shows whether ended routines are really let go.
 */
#include "engine/core/AsyncOperation.h"
#include "engine/core/Time.h"
#include "tests/support/WorldFixture.h"

#include <memory>

using namespace tq;

namespace {

class Host : public Behaviour {};

class RoutineTest : public tq::test::WorldFixture {
protected:
  // host is made from object, and members are initialised in declaration order, so object must
  // stay declared first.
  RoutineTest() : object(ActiveScene().CreateObject("Host")), host(object.AddComponent<Host>()) {}
  GameObject& object;
  Host& host;
};

Routine WaitThenMark(float seconds, int* marks) {
  co_await WaitForSeconds{seconds};
  ++*marks;
}

TEST_F(RoutineTest, RoutineRunsToItsFirstWaitWhenStarted) {
  int before = 0, after = 0;
  // The lambda captures nothing and takes pointers as arguments on purpose: arguments are copied
  // into the coroutine's frame, while captures would die with the temporary lambda before the
  // routine resumes.
  host.StartRoutine([](int* b, int* a) -> Routine {
    ++*b;
    co_await NextFrame{};
    ++*a;
  }(&before, &after));
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 0);
  Step();
  EXPECT_EQ(after, 1);
  EXPECT_EQ(world.RoutineCount(), 0u);
}

TEST_F(RoutineTest, WaitOfZeroResumesOnTheNextFrameNotTheSame) {
  int marks = 0;
  Step();
  host.StartRoutine(WaitThenMark(0.0f, &marks));
  EXPECT_EQ(marks, 0);
  Step();
  EXPECT_EQ(marks, 1);
}

TEST_F(RoutineTest, WaitsFollowGameTimeSoTimeScaleStretchesThem) {
  struct Row {
    float scale;
    float seconds;
    int framesBefore;
  };
  // Frames needed are seconds / (0.02 * scale): 50, 100 and 500. Each row stops one frame short,
  // then takes two, which leaves a frame for rounding.
  for (const Row row : {Row{1.0f, 1.0f, 49}, Row{0.5f, 1.0f, 99}, Row{0.001f, 0.01f, 499}}) {
    Time::SetTimeScale(row.scale);
    int marks = 0;
    host.StartRoutine(WaitThenMark(row.seconds, &marks));
    Step(row.framesBefore, 0.02f);
    EXPECT_EQ(marks, 0) << "scale " << row.scale;
    Step(2, 0.02f);
    EXPECT_EQ(marks, 1) << "scale " << row.scale;
  }
  // The scale is set through a static call and not on this fixture's world, so it is put back to
  // 1.
  Time::SetTimeScale(1.0f);
}

TEST_F(RoutineTest, DeactivatingTheObjectEndsItsRoutinesAndReactivatingDoesNotRestartThem) {
  int marks = 0;
  host.StartRoutine(WaitThenMark(0.1f, &marks));
  object.SetActive(false);
  // No Step in between: the routines end inside SetActive.
  EXPECT_EQ(world.RoutineCount(), 0u);
  object.SetActive(true);
  Step(20);
  EXPECT_EQ(marks, 0);
}

TEST_F(RoutineTest, DisablingOnlyTheBehaviourKeepsItsRoutinesRunning) {
  int marks = 0;
  host.StartRoutine(WaitThenMark(0.0f, &marks));
  host.SetEnabled(false);
  Step();
  EXPECT_EQ(marks, 1);
}

TEST_F(RoutineTest, DestroyingTheObjectEndsItsRoutines) {
  int marks = 0;
  // The wait is longer than one 0.02 s frame, because Destroy takes effect only at the end of the
  // frame and a shorter wait could still finish.
  host.StartRoutine(WaitThenMark(0.05f, &marks));
  world.Destroy(object);
  Step(10);
  EXPECT_EQ(marks, 0);
  EXPECT_EQ(world.RoutineCount(), 0u);
}

TEST_F(RoutineTest, StopAllRoutinesFromInsideARoutineEndsItAtItsNextWait) {
  int marks = 0;
  host.StartRoutine([](Host* h, int* m) -> Routine {
    h->StopAllRoutines();
    ++*m; // the current run continues to the next wait
    co_await NextFrame{};
    ++*m;
  }(&host, &marks));
  Step(3);
  EXPECT_EQ(marks, 1);
  EXPECT_EQ(world.RoutineCount(), 0u);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefusedWithAWarning) {
  object.SetActive(false);
  int marks = 0;
  RoutineHandle h = host.StartRoutine(WaitThenMark(0.0f, &marks));
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "inactive"));
}

TEST_F(RoutineTest, AwaitingAnotherRoutineKeepsItsLastValue) {
  std::any got;
  host.StartRoutine([](std::any* out) -> Routine {
    *out = co_await []() -> Routine {
      co_yield 1;
      co_yield 42;
    }();
  }(&got));
  Step(5);
  // Stops the test if nothing arrived, since any_cast throws on an empty value.
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(std::any_cast<int>(got), 42);
}

TEST_F(RoutineTest, PredicateAndAsyncOperationWaits) {
  bool flag = false;
  auto op = std::make_shared<AsyncOperation>();
  int stage = 0;
  // The operation is passed by value, so the routine's frame holds its own share of it.
  host.StartRoutine([](bool* f, std::shared_ptr<AsyncOperation> o, int* s) -> Routine {
    co_await WaitUntil{[f] { return *f; }};
    *s = 1;
    co_await WaitForOperation{o};
    *s = 2;
  }(&flag, op, &stage));
  Step(3);
  EXPECT_EQ(stage, 0);
  flag = true;
  Step();
  EXPECT_EQ(stage, 1);
  Step(3);
  EXPECT_EQ(stage, 1);
  op->Complete();
  Step();
  EXPECT_EQ(stage, 2);
}

TEST_F(RoutineTest, AnErrorInsideARoutineIsLoggedAndEndsOnlyThatRoutine) {
  int marks = 0;
  host.StartRoutine([]() -> Routine {
    // Waiting first makes the error surface during a world frame and not inside StartRoutine.
    co_await NextFrame{};
    throw std::runtime_error("boom");
  }());
  host.StartRoutine(WaitThenMark(0.05f, &marks));
  Step(5);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
  EXPECT_EQ(marks, 1);
}

TEST_F(RoutineTest, FrameDeltaIsCappedAndScaled) {
  // A 2 s frame is cut to a third of a second.
  Step(1, 2.0f);
  EXPECT_FLOAT_EQ(Time::DeltaTime(), 1.0f / 3.0f);
  Time::SetTimeScale(0.5f);
  Step(1, 0.1f);
  EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.05f);
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
  Time::SetTimeScale(1.0f);
}

TEST_F(RoutineTest, FixedStepsFollowGameTimeAtTwoHundredthsOfASecond) {
  struct Counter : Behaviour {
    int steps = 0;
    void FixedUpdate() override {
      ++steps;
      EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.02f);
    }
  };
  auto& c = object.AddComponent<Counter>();
  // Each frame holds 2.5 fixed steps, so the remainder must carry over: 0.5 / 0.02 = 25, where
  // dropping it would give 20.
  Step(10, 0.05f); // 0.5 s
  EXPECT_EQ(c.steps, 25);
}

} // namespace
