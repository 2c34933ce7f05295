/*
 * Answers one fixed chain of Java-style lookups: GetStatic yields the activity, Call on that
 * yields the package manager, and Call on the package manager yields a null launch intent.
 * Whatever falls outside the chain becomes an error worded like the matching Java exception. No
 * state is kept between calls.
 */
#include "engine/platform/DesktopPlatformBridge.h"

#include "engine/core/Log.h"

namespace tq {

namespace {
constexpr const char* kActivity = "android.app.Activity";
constexpr const char* kPackageManager = "android.content.pm.PackageManager";
} // namespace

Result<PlatformObject> DesktopPlatformBridge::GetStatic(const std::string& className, const std::string& field) {
  Log::Debug("PlatformBridge: static {}.{}", className, field);
  if (className != kPlayerClass) return Error{"ClassNotFoundException: " + className + " (desktop)"};
  if (field != kCurrentActivity) return Error{"NoSuchFieldError: " + className + "." + field};
  return PlatformObject{kActivity, 1};
}

Result<PlatformObject> DesktopPlatformBridge::Call(const PlatformObject& target, const std::string& method,
                                                   const std::vector<std::string>& arguments) {
  Log::Debug("PlatformBridge: {}.{} with {} argument(s)", target.className, method, arguments.size());
  // Checked before the class name, so calling a method on the null intent from below reports a
  // null pointer and not a missing method.
  if (target.IsNull()) return Error{"NullPointerException: " + method + " called on null"};
  // The argument count is part of the match: getPackageManager with one argument falls through to
  // NoSuchMethodError.
  if (target.className == kActivity && method == "getPackageManager" && arguments.empty())
    return PlatformObject{kPackageManager, 2};
  if (target.className == kPackageManager && method == "getLaunchIntentForPackage" && arguments.size() == 1)
    return PlatformObject{"android.content.Intent", 0}; // no app of that package is installed here
  return Error{"NoSuchMethodError: " + target.className + "." + method + " with " + std::to_string(arguments.size()) +
               " argument(s)"};
}

} // namespace tq
