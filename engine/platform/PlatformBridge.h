#pragma once
// The bridge to the platform's own services (on Android, its Java classes): read a static field of
// a class, call a method on an object. A mobile port fills it in; DesktopPlatformBridge answers as
// a desktop truly is. Every failure (no such class, field or method, a call on null) is an error
// with a message, as a Java exception would be.

#include "engine/core/Result.h"
#include "engine/platform/PlatformObject.h"

#include <string>
#include <string_view>
#include <vector>

namespace tq {

class Component;

class PlatformBridge {
public:
  /// The engine's player class and its field holding the running activity.
  static constexpr std::string_view kPlayerClass = "org.torqway.engine.TorqwayPlayer";
  static constexpr std::string_view kCurrentActivity = "currentActivity";

  virtual ~PlatformBridge() = default;

  /// The bridge of the world `component` runs in; nullptr when it has none.
  static PlatformBridge* Of(const Component& component);

  virtual Result<PlatformObject> GetStatic(const std::string& className, const std::string& field) = 0;
  virtual Result<PlatformObject> Call(const PlatformObject& target, const std::string& method,
                                      const std::vector<std::string>& arguments) = 0;
};

} // namespace tq
