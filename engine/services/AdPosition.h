#pragma once
// Where a banner sits on the screen.

namespace tq {

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

} // namespace tq
