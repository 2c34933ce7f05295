#pragma once
// Gives memory the game no longer uses back to the system (after a full-screen ad, for one).

#include <cstddef>

namespace tq {

class Memory {
public:
  /// Returns the allocator's free pages to the system; true when some were returned.
  static bool ReleaseUnused();
};

} // namespace tq
