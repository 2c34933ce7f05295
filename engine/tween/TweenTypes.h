#pragma once

namespace tq {
/// Registers the Tween component and its enums. Called once by the app at start.
void RegisterTweenTypes();
} // namespace tq
