/*
 * Asks glibc's malloc_trim to hand back free heap memory; with other C libraries it does nothing
 * and reports false.
 */
#include "engine/platform/Memory.h"

#include "engine/core/Log.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tq {

bool Memory::ReleaseUnused() {
#if defined(__GLIBC__)
  const bool released = malloc_trim(0) != 0;
  Log::Debug("Memory: unused memory {}", released ? "returned to the system" : "was already returned");
  return released;
#else
  return false;
#endif
}

} // namespace tq
