#pragma once
// Timed routines: C++20 coroutines started on a Behaviour and resumed once per frame.
//
//   Routine Blink(Light& light) {
//     for (;;) { light.SetEnabled(!light.Enabled()); co_await WaitForSeconds{0.5f}; }
//   }
//   behaviour.StartRoutine(Blink(light));
//
// A routine can await seconds of game time (a wait of 0 resumes on the next frame), the next frame,
// a predicate, an AsyncOperation, or another Routine (which gives back the last value it yielded).
// `co_yield value` keeps `value` as the routine's last value and waits one frame.

#include <any>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace tq {

class AsyncOperation;
class Behaviour;
class Object;
class World;
struct RoutineState;

/// What a suspended routine waits for.
struct RoutineWait {
  enum class Kind { NextFrame, Seconds, Until, Async, Child };
  Kind kind = Kind::NextFrame;
  std::uint64_t frame = 0;     // frame in which it suspended
  double resumeAt = 0.0;       // game time, for Seconds
  std::function<bool()> until; // for Until
  std::shared_ptr<AsyncOperation> operation;
  std::shared_ptr<RoutineState> child;
};

class Routine {
public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
  Routine& operator=(Routine&&) = delete;
  ~Routine() {
    if (m_handle) m_handle.destroy();
  }

  /// Hands the coroutine to the scheduler; the Routine is empty afterwards.
  Handle Release() { return std::exchange(m_handle, {}); }

private:
  explicit Routine(Handle handle) : m_handle(handle) {}
  Handle m_handle;
};

/// Scheduler-side state of one running routine; outlives the coroutine while someone waits on it.
struct RoutineState {
  Routine::Handle handle;
  Behaviour* owner = nullptr;
  World* world = nullptr; // the scheduler, whose clock the waits read
  std::shared_ptr<Object*> ownerToken;
  std::any lastValue;
  bool done = false;
  bool stopRequested = false;
  bool running = false;
  RoutineWait wait;
};

/// Identifies a started routine so it can be stopped; empty when the start was refused.
class RoutineHandle {
public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> state) : m_state(std::move(state)) {}
  /// True while the routine has neither finished nor been stopped.
  bool IsRunning() const;
  std::shared_ptr<RoutineState> State() const { return m_state.lock(); }

private:
  std::weak_ptr<RoutineState> m_state;
};

/// Resolves a `co_await` on another routine: started on the same behaviour, resumed when it ends.
// Awaiters that own something have constructors: GCC 12 destroys an aggregate-initialised
// temporary of a co_await expression twice.
struct ChildRoutineAwaiter {
  explicit ChildRoutineAwaiter(std::shared_ptr<RoutineState> state) : child(std::move(state)) {}
  std::shared_ptr<RoutineState> child;
  bool await_ready() const noexcept;
  void await_suspend(Routine::Handle parent) noexcept;
  std::any await_resume() const { return child ? child->lastValue : std::any{}; }
};

struct Routine::promise_type {
  std::shared_ptr<RoutineState> state; // set by the scheduler before the first resume

  Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception();

  template <typename T> std::suspend_always yield_value(T&& value);
  ChildRoutineAwaiter await_transform(Routine child);
  template <typename A> A&& await_transform(A&& awaitable) { return std::forward<A>(awaitable); }
};

/// Waits `seconds` of game time; 0 or less resumes on the next frame.
struct WaitForSeconds {
  float seconds = 0.0f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

/// Waits until the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

/// Waits until `predicate` is true, checked once per frame from the next frame on.
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

/// Waits until an asynchronous operation is done.
struct WaitForOperation {
  explicit WaitForOperation(std::shared_ptr<AsyncOperation> op) : operation(std::move(op)) {}
  std::shared_ptr<AsyncOperation> operation;
  bool await_ready() const noexcept;
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

template <typename T> std::suspend_always Routine::promise_type::yield_value(T&& value) {
  state->lastValue = std::forward<T>(value);
  state->wait = RoutineWait{};
  NextFrame{}.await_suspend(Handle::from_promise(*this));
  return {};
}

} // namespace tq
