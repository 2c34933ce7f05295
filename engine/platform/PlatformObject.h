#pragma once
// An object on the far side of the platform bridge (an Android activity, its package manager, an
// intent), or null.

#include <cstdint>
#include <string>

namespace tq {

struct PlatformObject {
  std::string className;    ///< e.g. "android.content.pm.PackageManager"
  std::uint64_t handle = 0; ///< 0 = null
  bool IsNull() const { return handle == 0; }
};

} // namespace tq
