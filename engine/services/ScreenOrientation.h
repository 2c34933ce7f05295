#pragma once
// The orientation an app-open ad is made for.

namespace tq {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

} // namespace tq
