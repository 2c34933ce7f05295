/*
 * Implements the callback list by copy and replace: changes build a new vector and swap the
 * pointer, so a running Invoke keeps walking the old one.
 */
#include "game/core/BroadcastList.h"

#include <algorithm>

bool BroadcastList::Entry::Call() const {
  tq::Object* target = m_target.Get();
  if (!target) return false;
  m_call(*target);
  return true;
}

void BroadcastList::Append(const Entry& entry) {
  auto next = m_entries ? std::make_shared<Entries>(*m_entries) : std::make_shared<Entries>();
  next->push_back(entry);
  m_entries = std::move(next);
}

void BroadcastList::Remove(const Entry& entry) {
  if (!m_entries) return;
  const auto last = std::find(m_entries->rbegin(), m_entries->rend(), entry);
  if (last == m_entries->rend()) return;
  auto next = std::make_shared<Entries>(*m_entries);
  // A reverse search finds the last match. For A, B, A and entry A, the distance to rend is 3, so
  // index 2 is erased and the first A stays.
  next->erase(next->begin() + (std::distance(last, m_entries->rend()) - 1));
  m_entries = next->empty() ? nullptr : std::move(next);
}

void BroadcastList::Invoke() const {
  const std::shared_ptr<const Entries> snapshot = m_entries; // the pass keeps its list alive
  if (!snapshot) return;
  for (const Entry& e : *snapshot) e.Call();
}

std::size_t BroadcastList::CountOf(const Entry& entry) const {
  return m_entries ? static_cast<std::size_t>(std::count(m_entries->begin(), m_entries->end(), entry)) : 0;
}
