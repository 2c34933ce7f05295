/*
 * Records each request before answering, taking prepared answers oldest first and a
 * default-constructed Answer once they run out.
 */
#include "engine/platform/RecordingDialogBackend.h"

#include "engine/core/Log.h"

namespace tq {

DialogBackend::Answer RecordingDialogBackend::Show(const DialogRequest& request) {
  m_shown.push_back(request);
  Answer answer;
  if (!m_answers.empty()) {
    answer = m_answers.front();
    m_answers.pop_front();
  }
  Log::Debug("Dialog '{}' answered without being shown", request.title);
  return answer;
}

} // namespace tq
