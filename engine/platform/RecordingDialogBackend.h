#pragma once
// A dialog backend that shows nothing: it records every request and answers from a queue of
// prepared answers, then with the cautious default (declined, no). Tests use it, and headless
// runs, which must never wait for a player.

#include "engine/platform/DialogBackend.h"

#include <deque>
#include <vector>

namespace tq {

class RecordingDialogBackend final : public DialogBackend {
public:
  Answer Show(const DialogRequest& request) override;

  /// The answer to the next dialog (any kind; the field of its kind is used).
  void QueueAnswer(Answer answer) { m_answers.push_back(answer); }
  const std::vector<DialogRequest>& Shown() const { return m_shown; }

private:
  std::deque<Answer> m_answers;
  std::vector<DialogRequest> m_shown;
};

} // namespace tq
