// The more-apps page's readers of downloaded data: any bytes as a descriptor give a descriptor
// or none (never an abort), and any bytes as an icon are refused or decode within the icon limits.
#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "game/ads/MoreAppsHandler.h"
#include "game/ads/Utilswl.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tq::Log::SetConsoleEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (auto desc = MoreAppsHandler::parseResponse(text)) {
    if (desc->AppsCount != static_cast<std::int32_t>(desc->Items.size())) std::abort();
  }
  const std::span<const std::uint8_t> bytes(data, size);
  if (Utilswl::CheckIcon(bytes, "fuzz")) {
    auto image = tq::Image::DecodePng(bytes, "fuzz");
    if (image && (image->Width() > Utilswl::kMaxIconSide || image->Height() > Utilswl::kMaxIconSide)) std::abort();
  }
  return 0;
}
