/*
 * Turns each co_await into a RoutineWait record from which the scheduler can tell when to resume
 * the coroutine. The awaiters reach that record and the game clock through the promise's state, so
 * the state must be set before the first resume.
 */
#include "engine/core/Routine.h"

#include "engine/core/AsyncOperation.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <exception>

namespace tq {

bool RoutineHandle::IsRunning() const {
  auto st = m_state.lock();
  return st && !st->done && !st->stopRequested;
}

// Runs while the exception is being handled, so the bare throw raises it again to find its type.
// Nothing escapes from here, so the routine still reaches its final suspend.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error("A routine ended with an error: {}", e.what());
  } catch (...) {
    Log::Error("A routine ended with an unknown error");
  }
}

ChildRoutineAwaiter Routine::promise_type::await_transform(Routine child) {
  return ChildRoutineAwaiter{state->world->StartChildRoutine(*state->owner, std::move(child))};
}

// A child that finished during its start lets the parent go on without suspending; so does an
// empty one, which yields an empty value.
bool ChildRoutineAwaiter::await_ready() const noexcept { return !child || child->done; }

void ChildRoutineAwaiter::await_suspend(Routine::Handle parent) noexcept {
  RoutineWait& w = parent.promise().state->wait;
  w = RoutineWait{};
  w.kind = RoutineWait::Kind::Child;
  w.child = child;
}

namespace {
RoutineWait& Reset(Routine::Handle h, RoutineWait::Kind kind) {
  RoutineWait& w = h.promise().state->wait;
  w.kind = kind;
  w.frame = h.promise().state->world->GetClock().frameCount;
  // Drops what the previous wait held, so its predicate, operation or child is not kept alive.
  w.until = nullptr;
  w.operation.reset();
  w.child.reset();
  return w;
}
} // namespace

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
  RoutineWait& w = Reset(h, RoutineWait::Kind::Seconds);
  // At game time 10, a wait of 0.5 stores 10.5.
  w.resumeAt = h.promise().state->world->GetClock().time + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept { Reset(h, RoutineWait::Kind::NextFrame); }

void WaitUntil::await_suspend(Routine::Handle h) { Reset(h, RoutineWait::Kind::Until).until = std::move(predicate); }

bool WaitForOperation::await_ready() const noexcept { return !operation; }

void WaitForOperation::await_suspend(Routine::Handle h) noexcept {
  Reset(h, RoutineWait::Kind::Async).operation = std::move(operation);
}

} // namespace tq
