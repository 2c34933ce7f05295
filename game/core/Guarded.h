#pragma once
// The one guard around calls into the ad and analytics layers: whatever such a call throws is
// logged and goes no further, so an ad or a report can never stop a button, a completion or a
// pause.

#include "engine/core/Log.h"

#include <exception>
#include <string_view>

/// Runs `call`; returns false (and logs an error naming `where`) when it throws.
template <typename F> bool Guarded(std::string_view where, F&& call) noexcept {
  try {
    call();
    return true;
  } catch (const std::exception& e) {
    tq::Log::Error("{}: {}", where, e.what());
  } catch (...) {
    tq::Log::Error("{}: an unknown error", where);
  }
  return false;
}
