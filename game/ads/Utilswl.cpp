/*
 * Finds the more-apps files and turns a cached icon into a sprite. GetSprite runs the chain: the
 * index gives the path, LoadPNG checks and decodes the file, and SpriteFromTex2d wraps the image;
 * a missing or refused icon ends as a null sprite. No state is kept, and paths are derived from
 * the current data folder at each call.
 */
#include "game/ads/Utilswl.h"

#include "engine/core/Log.h"
#include "engine/io/DataFolder.h"
#include "engine/render/Image.h"
#include "engine/ui/Sprite.h"

#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <vector>

std::filesystem::path Utilswl::GetSettingsFilePath() { return tq::DataFolder::Current() / kSettingsFileName; }

bool Utilswl::ConfigFileExists() {
  // With the error code a file system failure does not throw and reads as no file.
  std::error_code ec;
  return std::filesystem::is_regular_file(GetSettingsFilePath(), ec);
}

std::filesystem::path Utilswl::GetImagePath(int index) {
  return tq::DataFolder::Current() / fmt::format("MoreAppIcon_{}.png", index);
}

// Works on bytes in memory, so it can also vet data that is not in a file yet. Only the header is
// examined.
tq::Result<void> Utilswl::CheckIcon(std::span<const std::uint8_t> bytes, const std::string& source) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() > kMaxIconBytes)
    return tq::Error{
        fmt::format("{}: the icon is {} bytes, more than the {} allowed", source, bytes.size(), kMaxIconBytes)};
  // Signature, then the IHDR chunk: length, "IHDR", width, height (big-endian).
  if (bytes.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin()) ||
      std::string_view(reinterpret_cast<const char*>(bytes.data()) + 12, 4) != "IHDR")
    return tq::Error{fmt::format("{}: not a PNG image", source)};
  // Each byte is widened before the shift; left as a promoted int, a first byte of 0x80 or more
  // would not fit after moving 24 bits. Bytes 00 00 02 00 give 512.
  const auto be32 = [&](std::size_t at) {
    return (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16) |
           (std::uint32_t(bytes[at + 2]) << 8) | std::uint32_t(bytes[at + 3]);
  };
  // The 24-byte minimum above covers these reads: 8 signature, 4 length, 4 type, then width at 16
  // to 19 and height at 20 to 23.
  const std::uint32_t width = be32(16), height = be32(20);
  // The limit is inclusive: 1024x1024 passes and 1025x1 is refused.
  if (width == 0 || height == 0 || width > kMaxIconSide || height > kMaxIconSide)
    return tq::Error{fmt::format("{}: the icon is {}x{} pixels; at most {}x{} is shown", source, width, height,
                                 kMaxIconSide, kMaxIconSide)};
  return {};
}

std::optional<tq::Image> Utilswl::LoadPNG(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  // The size is tested before the file is read, so an oversized one is not loaded into memory. A
  // missing file returned earlier without a log entry.
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxIconBytes) {
    tq::Log::Error("MoreAppsPage: {}: the icon file is too large or unreadable; it is not shown", path.string());
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (auto checked = CheckIcon(bytes, path.string()); !checked) {
    tq::Log::Error("MoreAppsPage: {}", checked.ErrorMessage());
    return std::nullopt;
  }
  // A good header does not prove the rest of the file, so decoding can still fail.
  auto image = tq::Image::DecodePng(bytes, path.string());
  if (!image) {
    tq::Log::Error("MoreAppsPage: {}", image.ErrorMessage());
    return std::nullopt;
  }
  return std::move(image.Value());
}

std::shared_ptr<tq::Sprite> Utilswl::SpriteFromTex2d(const tq::Image& image) { return tq::Sprite::FromImage(image); }

std::shared_ptr<tq::Sprite> Utilswl::GetSprite(int index) {
  auto image = LoadPNG(GetImagePath(index));
  return image ? SpriteFromTex2d(*image) : nullptr;
}
