#pragma once
// Work that finishes over several frames (a scene load, a web request); routines can await it.

#include <functional>

namespace tq {

class AsyncOperation {
public:
  virtual ~AsyncOperation() = default;

  /// 0..1; a scene load reaches 0.9 before it is done.
  float Progress() const { return m_progress; }
  bool IsDone() const { return m_done; }
  /// Called once when the operation completes (on the main thread).
  std::function<void()> completed;

  /// Producer side: report progress and completion.
  void SetProgress(float progress) { m_progress = progress; }
  void Complete() {
    m_progress = 1.0f;
    m_done = true;
    if (completed) completed();
  }

private:
  float m_progress = 0.0f;
  bool m_done = false;
};

} // namespace tq
