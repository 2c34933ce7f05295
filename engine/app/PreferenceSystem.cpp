#include "engine/app/PreferenceSystem.h"

#include "engine/io/PreferenceStore.h"

namespace tq {

void PreferenceSystem::Flush() {
  // A failed write keeps the store dirty and logs; the next frame tries again.
  if (m_store.IsDirty()) (void)m_store.Flush();
}

} // namespace tq
