/*
 * Collects dialog answers and hands them out later. Each public call builds a request for Show,
 * which takes an answer from the script queue or the backend and stores it in m_results; OnInput
 * then empties that list into the subscribed listeners.
 */
#include "engine/platform/NativeDialogs.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"

namespace tq {

NativeDialogs* NativeDialogs::Of(const Component& component) {
  World* world = component.GetWorld();
  return world ? world->TryGet<NativeDialogs>() : nullptr;
}

void NativeDialogs::ShowRateDialog(const std::string& title, const std::string& message, const std::string& appLink) {
  Show({DialogKind::Rate, title, message, appLink});
}

void NativeDialogs::ShowDialog(const std::string& title, const std::string& message) {
  Show({DialogKind::YesNo, title, message, {}});
}

void NativeDialogs::ShowMessageBox(const std::string& title, const std::string& message) {
  Show({DialogKind::Message, title, message, {}});
}

void NativeDialogs::Show(DialogRequest request) {
  DialogBackend::Answer answer;
  // Scripted answers are used up oldest first, one per dialog of whatever kind, and the backend is
  // not called for them.
  if (!m_scripted.empty()) {
    answer = m_scripted.front();
    m_scripted.erase(m_scripted.begin());
    Log::Debug("Dialog '{}' answered by the input script", request.title);
  } else {
    answer = m_backend->Show(request);
  }
  // The kind is checked first because a backend may fill in `rate` for other dialogs too. The link
  // opens at once, before listeners hear of the answer.
  if (request.kind == DialogKind::Rate && answer.rate == RateResult::Rated) Application::OpenURL(request.link);
  m_results.push_back({request.kind, answer});
}

int NativeDialogs::Subscribe(Listener listener) {
  // Ids count up from 1 and are not reused, so a late Unsubscribe cannot remove a newer listener.
  m_listeners.emplace_back(++m_lastId, std::move(listener));
  return m_lastId;
}

void NativeDialogs::Unsubscribe(int id) {
  std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

void NativeDialogs::OnInput(World&) {
  if (m_results.empty()) return;
  // Taken out before the calls: a listener that shows another dialog adds to m_results, and that
  // answer waits for the next OnInput.
  const std::vector<Result> results = std::move(m_results);
  m_results.clear();
  for (const Result& result : results) {
    const auto listeners = m_listeners; // a listener may unsubscribe
    for (const auto& [id, listener] : listeners) {
      switch (result.kind) {
      case DialogKind::Rate:
        if (listener.onRateCompleted) listener.onRateCompleted(result.answer.rate);
        break;
      case DialogKind::YesNo:
        if (listener.onDialogCompleted) listener.onDialogCompleted(result.answer.yes);
        break;
      case DialogKind::Message:
        if (listener.onMessageCompleted) listener.onMessageCompleted();
        break;
      }
    }
  }
}

} // namespace tq
