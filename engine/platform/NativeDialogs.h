#pragma once
// The native pop-ups: a rate-us dialog, a yes/no dialog and a message box. Each call shows its
// dialog through the backend; the answer reaches every subscribed listener at the start of the
// next frame (SystemRank::Services), so no listener runs inside the call that showed it. Rating
// opens the dialog's store link.

#include "engine/core/FrameSystem.h"
#include "engine/platform/DialogBackend.h"

#include <functional>
#include <string>
#include <vector>

namespace tq {

class Component;

class NativeDialogs final : public FrameSystem {
public:
  /// The three completion notifications; any may be empty.
  struct Listener {
    std::function<void(RateResult)> onRateCompleted;
    std::function<void(bool yes)> onDialogCompleted;
    std::function<void()> onMessageCompleted;
  };

  /// `backend` must outlive this object.
  explicit NativeDialogs(DialogBackend& backend) : m_backend(&backend) {}

  /// The dialogs of the world `component` runs in; nullptr when it has none.
  static NativeDialogs* Of(const Component& component);

  void ShowRateDialog(const std::string& title, const std::string& message, const std::string& appLink);
  void ShowDialog(const std::string& title, const std::string& message);
  void ShowMessageBox(const std::string& title, const std::string& message);

  /// The answer to the next dialog, given without showing it (input scripts); used before the
  /// backend is asked.
  void QueueAnswer(DialogBackend::Answer answer) { m_scripted.push_back(answer); }

  /// Returns an id for Unsubscribe.
  int Subscribe(Listener listener);
  void Unsubscribe(int id);

  void OnInput(World&) override;

private:
  struct Result {
    DialogKind kind;
    DialogBackend::Answer answer;
  };
  void Show(DialogRequest request);

  DialogBackend* m_backend;
  std::vector<std::pair<int, Listener>> m_listeners;
  std::vector<Result> m_results;
  std::vector<DialogBackend::Answer> m_scripted;
  int m_lastId = 0;
};

} // namespace tq
