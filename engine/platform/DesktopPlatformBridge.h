#pragma once
// The platform bridge on the desktop: the player class hands out an activity whose package
// manager knows of no installed app (so every launch intent is null), as a desktop has no
// Android apps. Anything else is an error naming what is missing.

#include "engine/platform/PlatformBridge.h"

namespace tq {

class DesktopPlatformBridge final : public PlatformBridge {
public:
  Result<PlatformObject> GetStatic(const std::string& className, const std::string& field) override;
  Result<PlatformObject> Call(const PlatformObject& target, const std::string& method,
                              const std::vector<std::string>& arguments) override;
};

} // namespace tq
