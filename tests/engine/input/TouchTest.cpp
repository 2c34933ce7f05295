/*
 * Checks the life of a touch from Began to Ended or Canceled, and how finger ids are handed out
 * and reused. Fingers come in either through the InjectTouch calls, which use the small ids
 * directly, or as SDL finger events, whose own ids and fractional positions are translated. Each
 * Step() shows at most one phase per finger, so phases that pile up within a frame are spread over
 * later frames. The SDL positions assume a window of 800 by 600 pixels.
 */
#include "tests/engine/input/InputFixture.h"

using namespace tq;
using Strings = std::vector<std::string>;

namespace {

class TouchTest : public tq::test::InputFixture {};

TEST_F(TouchTest, FingerGoesThroughBeganStationaryMovedEndedThenIsGone) {
  const int id = input.InjectTouchBegin({100, 100});
  Step();
  EXPECT_EQ(Phases(), Strings{"0:Began"});
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(0.0f));
  Step();
  EXPECT_EQ(Phases(), Strings{"0:Stationary"});
  input.InjectTouchMove(id, {110, 95});
  input.InjectTouchMove(id, {130, 90});
  Step();
  EXPECT_EQ(Phases(), Strings{"0:Moved"});
  EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(130, 90));
  // (100, 100) to (110, 95) to (130, 90) is (10, -5) + (20, -5) = (30, -10).
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(30, -10)) << "deltas of one frame add up";
  Step();
  EXPECT_EQ(Phases(), Strings{"0:Stationary"});
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(0.0f));
  input.InjectTouchEnd(id, {130, 90});
  Step();
  EXPECT_EQ(Phases(), Strings{"0:Ended"});
  Step();
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(TouchTest, FingerThatLandsAndLiftsBetweenTwoFramesReadsBeganThenEnded) {
  const int id = input.InjectTouchBegin({10, 20});
  input.InjectTouchEnd(id, {10, 20});
  Step();
  // Ended is held back a frame. If both phases fell into one frame, code that polls once per frame
  // would miss the tap.
  EXPECT_EQ(Phases(), Strings{"0:Began"});
  Step();
  EXPECT_EQ(Phases(), Strings{"0:Ended"});
  Step();
  EXPECT_TRUE(Phases().empty());
}

TEST_F(TouchTest, TwoQuickTapsOfTheSameFingerInOneFrameKeepTheirOrderOverFourFrames) {
  int id = input.InjectTouchBegin({10, 10});
  input.InjectTouchEnd(id, {10, 10});
  // The id can be reused as soon as the end is injected, before any Step() has shown the first
  // tap.
  id = input.InjectTouchBegin({50, 50});
  input.InjectTouchEnd(id, {50, 50});
  EXPECT_EQ(id, 0) << "the lifted finger's id is free again";
  Strings seen;
  // Four frames show the four phases; the fifth proves that nothing follows them.
  for (int frame = 0; frame < 5; ++frame) {
    Step();
    for (const auto& p : Phases()) seen.push_back(p);
  }
  EXPECT_EQ(seen, (Strings{"0:Began", "0:Ended", "0:Began", "0:Ended"}));
}

TEST_F(TouchTest, FingersLandingTogetherGetTheLowestFreeIdsInLandingOrder) {
  const int a = input.InjectTouchBegin({1, 1});
  const int b = input.InjectTouchBegin({2, 2});
  Step();
  EXPECT_EQ(Phases(), (Strings{"0:Began", "1:Began"}));
  input.InjectTouchEnd(a, {1, 1});
  Step();
  EXPECT_EQ(Phases(), (Strings{"0:Ended", "1:Stationary"}));
  const int c = input.InjectTouchBegin({3, 3});
  EXPECT_EQ(c, 0);
  Step();
  // Touches are listed in landing order, not by id: finger 1 has been down longer than the new
  // finger 0.
  EXPECT_EQ(Phases(), (Strings{"1:Stationary", "0:Began"}));
  (void)b;
}

TEST_F(TouchTest, SdlFingersArriveInPixelsFromTheBottomLeftWithSmallIds) {
  input.HandleEvent(FingerEvent(SDL_FINGERDOWN, 987654321, 0.25f, 0.25f));
  Step();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  // SDL gives fractions of the window measured from the top left: 0.25 * 800 = 200 and (1 - 0.25)
  // * 600 = 450.
  EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(200, 450));
  input.HandleEvent(FingerEvent(SDL_FINGERMOTION, 987654321, 0.5f, 0.5f));
  Step();
  EXPECT_EQ(Phases(), Strings{"0:Moved"});
  // The new position is (400, 300), so the delta is (400 - 200, 300 - 450).
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(200, -150));
  input.HandleEvent(FingerEvent(SDL_FINGERUP, 987654321, 0.5f, 0.5f));
  Step();
  EXPECT_EQ(Phases(), Strings{"0:Ended"});
}

TEST_F(TouchTest, SdlFingerCopiesOfTheMouseAreIgnored) {
  // SDL_MOUSE_TOUCHID marks finger events that SDL makes up from the mouse.
  input.HandleEvent(FingerEvent(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
  Step();
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(TouchTest, LosingFocusCancelsEveryFingerAndFreesTheirIds) {
  input.HandleEvent(FingerEvent(SDL_FINGERDOWN, 5, 0.1f, 0.1f));
  Step();
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  input.HandleEvent(focus);
  Step();
  EXPECT_EQ(Phases(), Strings{"0:Canceled"});
  input.HandleEvent(FingerEvent(SDL_FINGERUP, 5, 0.1f, 0.1f)); // arrives late: nothing to lift
  Step();
  EXPECT_EQ(Input::TouchCount(), 0);
  // Another SDL finger gets id 0, which shows that the cancelled one gave it up.
  input.HandleEvent(FingerEvent(SDL_FINGERDOWN, 6, 0.1f, 0.1f));
  Step();
  EXPECT_EQ(Phases(), Strings{"0:Began"});
}

TEST_F(TouchTest, MovingOrLiftingAFingerThatIsNotDownWarnsAndChangesNothing) {
  input.InjectTouchMove(4, {1, 1});
  input.InjectTouchEnd(4, {1, 1});
  Step();
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "finger 4, which is not down"));
}

} // namespace
