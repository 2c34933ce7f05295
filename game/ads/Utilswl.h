#pragma once
// The more-apps page's files in the data folder: the descriptor cache "Quill88_MoreApps.json" and
// the icons "MoreAppIcon_<index>.png", written whole or not at all (AtomicFile).
//
// Icons come from a server we do not control, so they are checked before they are decoded: a
// file over kMaxIconBytes, one that is not a PNG, or one wider or taller than kMaxIconSide is
// refused with a logged error and never reaches the decoder's allocation.

#include "engine/core/Result.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tq {
class Image;
class Sprite;
} // namespace tq

class Utilswl {
public:
  static constexpr const char* kSettingsFileName = "Quill88_MoreApps.json";
  static constexpr std::size_t kMaxIconBytes = 2u * 1024u * 1024u;
  static constexpr int kMaxIconSide = 1024;
  static constexpr float kPixelsPerUnit = 40.0f;

  static std::filesystem::path GetSettingsFilePath();
  static bool ConfigFileExists();
  static std::filesystem::path GetImagePath(int index);
  /// The decoded image, or nullopt when the file is missing or refused (logged).
  static std::optional<tq::Image> LoadPNG(const std::filesystem::path& path);
  /// Checks PNG bytes against the limits before any decoding; the error says why.
  static tq::Result<void> CheckIcon(std::span<const std::uint8_t> bytes, const std::string& source);
  /// A sprite over the whole image (pivot at the centre, kPixelsPerUnit).
  static std::shared_ptr<tq::Sprite> SpriteFromTex2d(const tq::Image& image);
  /// The cached icon of item `index`, or nullptr.
  static std::shared_ptr<tq::Sprite> GetSprite(int index);
};
