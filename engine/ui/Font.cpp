/*
 * Finds fonts through fontconfig, opens them with FreeType and renders glyphs into an atlas on
 * first use. LoadSystem resolves a family name to a file and face index and hands them to
 * LoadFile, which checks the face before a Font is built. GetGlyph then maps a code point to a
 * glyph index, looks in the cache and falls back to Rasterise. The FreeType face is shared state
 * with one active size at a time, so code that reads scaled data calls ActivateSize first.
 */
#include "engine/ui/Font.h"

#include "engine/core/Log.h"
#include "engine/ui/Utf8.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_SIZES_H

#include <algorithm>
#include <array>
#include <cassert>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tq {

// Owns the FreeType handles of one font. Null handles are skipped on destruction, so a half-built
// state can be dropped at any step of LoadFile.
struct Font::FreeTypeState {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::unordered_map<int, FT_Size> sizes;
  // 0 means no size has been activated yet; real sizes start at 1.
  int activeSize = 0;

  // The face goes before the library it was opened from.
  ~FreeTypeState() {
    if (face != nullptr) {
      FT_Done_Face(face); // also frees every FT_Size made for it
    }
    if (library != nullptr) {
      FT_Done_FreeType(library);
    }
  }
};

// References to the map's elements survive rehashing, which lets GetGlyph hand them out while more
// glyphs are added.
struct Font::GlyphCache {
  std::unordered_map<std::uint64_t, Glyph> glyphs;
};

namespace {

std::string FreeTypeErrorText(FT_Error error) {
  // FreeType returns null here when it was built without its error texts.
  const char* text = FT_Error_String(error);
  return text != nullptr ? fmt::format("FreeType error {}: {}", error, text) : fmt::format("FreeType error {}", error);
}

std::uint64_t GlyphKey(std::uint32_t glyphIndex, int pixelSize) {
  // Glyph index in the high 32 bits, size in the low 32, so glyph 5 at 16 px and glyph 16 at 5 px
  // get different keys.
  return (static_cast<std::uint64_t>(glyphIndex) << 32) | static_cast<std::uint32_t>(pixelSize);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values, which a plain char above 127 may have,
           // hence the casts. Only single bytes are folded.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Names that fontconfig resolves through its alias rules rather than to a font of that family.
bool IsGenericFamily(std::string_view family) {
  constexpr std::array<std::string_view, 10> kGeneric = {
      "sans-serif", "sans", "serif", "monospace", "mono", "system-ui", "ui-sans-serif", "cursive", "fantasy", "emoji"};
  return std::any_of(kGeneric.begin(), kGeneric.end(), [&](std::string_view g) { return EqualsIgnoreCase(g, family); });
}

// Fontconfig scans the installed fonts once per process; the config lives until exit. A caller
// arriving while StartSystemScan's worker is still scanning waits for it here.
FcConfig* FontconfigConfig() {
  // Initialisation of a local static is thread-safe: one thread runs the scan and others block
  // until it ends.
  static FcConfig* config = FcInitLoadConfigAndFonts();
  return config;
}

// Joins in its destructor, because destroying a std::thread that is still joinable terminates the
// program.
struct SystemScan {
  std::thread worker{[] { FontconfigConfig(); }};
  ~SystemScan() { worker.join(); }
};

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// A font may list several family names, so the index runs until fontconfig reports no further
// value.
std::vector<std::string> PatternFamilies(const FcPattern* pattern) {
  std::vector<std::string> families;
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    families.emplace_back(reinterpret_cast<const char*>(value));
  }
  return families;
}

} // namespace

void Font::StartSystemScan() {
  static std::once_flag started;
  // The scan object is static so that it outlives this call; as a plain local it would join at
  // once and block the caller.
  std::call_once(started, [] { static SystemScan scan; });
}

Result<std::shared_ptr<Font>> Font::LoadSystem(std::string_view family) {
  // An embedded NUL would cut the name short for fontconfig, while the family comparison below
  // would still use all of it.
  if (family.empty() || family.find('\0') != std::string_view::npos) {
    return Error{fmt::format("System font: '{}' is not a usable family name", family)};
  }
  FcConfig* config = FontconfigConfig();
  if (config == nullptr) {
    return Error{fmt::format("System font '{}': fontconfig could not load its configuration", family)};
  }

  // A string_view need not end in NUL, and fontconfig takes a C string.
  const std::string familyText(family);
  PatternPtr pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(familyText.c_str()));
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  // Both substitutions have to run on the pattern before FcFontMatch: first the configuration's
  // rules, then defaults for what is still unset.
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());

  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(config, pattern.get(), &result));
  if (!match || result != FcResultMatch) {
    return Error{fmt::format("System font '{}': fontconfig found no installed font at all "
                             "(install one, e.g. the fonts-dejavu-core package)",
                             family)};
  }

  // Fontconfig always answers with its nearest font; a different family is not what was asked for.
  const std::vector<std::string> families = PatternFamilies(match.get());
  const bool sameFamily =
      std::any_of(families.begin(), families.end(), [&](const std::string& f) { return EqualsIgnoreCase(f, family); });
  FcChar8* file = nullptr;
  // Read before the family check so that the error can also name the file of the nearest font.
  const bool hasFile = FcPatternGetString(match.get(), FC_FILE, 0, &file) == FcResultMatch;
  // Generic names are exempt, since "monospace" is expected to come back as some concrete family.
  if (!sameFamily && !IsGenericFamily(family)) {
    return Error{fmt::format("System font '{}': no installed font has this family (fontconfig's nearest is '{}'{}{})",
                             family, families.empty() ? std::string("?") : families.front(), hasFile ? " at " : "",
                             hasFile ? reinterpret_cast<const char*>(file) : "")};
  }
  if (!hasFile) {
    return Error{fmt::format("System font '{}': fontconfig matched a font without a file", family)};
  }
  // A collection file holds several faces; the index picks the matched one, and 0 is the first.
  int index = 0;
  if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) {
    index = 0;
  }
  // The file string belongs to the match pattern, which therefore has to live until this call
  // returns.
  auto font = LoadFile(reinterpret_cast<const char*>(file), index);
  if (!font) {
    return Error{fmt::format("System font '{}': {}", family, font.ErrorMessage())};
  }
  return font;
}

Result<std::shared_ptr<Font>> Font::LoadFile(const std::string& path, int faceIndex) {
  std::error_code ec;
  // The error_code overloads report failure by their result instead of throwing.
  if (!std::filesystem::exists(path, ec)) {
    return Error{fmt::format("Font file '{}': no such file", path)};
  }
  if (!std::filesystem::is_regular_file(path, ec)) {
    return Error{fmt::format("Font file '{}': not a regular file", path)};
  }
  // Held by a unique_ptr, so each error return below releases whatever was opened so far.
  auto state = std::make_unique<FreeTypeState>();
  if (FT_Error error = FT_Init_FreeType(&state->library)) {
    state->library = nullptr;
    return Error{fmt::format("Font file '{}': FreeType did not start ({})", path, FreeTypeErrorText(error))};
  }
  if (FT_Error error = FT_New_Face(state->library, path.c_str(), faceIndex, &state->face)) {
    state->face = nullptr;
    const char* what =
        error == FT_Err_Unknown_File_Format ? "not a font file FreeType can read" : "could not be opened";
    return Error{fmt::format("Font file '{}' (face {}): {} ({})", path, faceIndex, what, FreeTypeErrorText(error))};
  }
  // Glyphs are rendered at arbitrary pixel sizes, which needs outlines rather than fixed bitmaps.
  if (!FT_IS_SCALABLE(state->face)) {
    return Error{fmt::format("Font file '{}': bitmap-only fonts are not supported; use a scalable font", path)};
  }
  // Lookups pass Unicode code points to FT_Get_Char_Index, which reads the selected map.
  if (FT_Select_Charmap(state->face, FT_ENCODING_UNICODE) != 0) {
    return Error{fmt::format("Font file '{}': the font has no Unicode character map", path)};
  }
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<Font>(new Font(std::move(state), path));
}

Font::Font(std::unique_ptr<FreeTypeState> state, std::string path)
    : m_ft(std::move(state)), m_cache(std::make_unique<GlyphCache>()), m_path(std::move(path)) {
  FT_Face face = m_ft->face;
  m_familyName = face->family_name != nullptr ? face->family_name : "";
  m_styleName = face->style_name != nullptr ? face->style_name : "";
  // Index 0 is every font's "missing glyph"; U+FFFD is the friendlier stand-in when present.
  m_replacementIndex = FT_Get_Char_Index(face, Utf8::kReplacement);
}

Font::~Font() = default;

int Font::ClampPixelSize(int pixelSize) { return std::clamp(pixelSize, 1, kMaxPixelSize); }

bool Font::HasCodePoint(char32_t codePoint) const { return FT_Get_Char_Index(m_ft->face, codePoint) != 0; }

// Makes pixelSize the face's current size, creating its FT_Size on first use. Glyph loading and
// metrics both read the current size.
void Font::ActivateSize(int pixelSize) {
  if (m_ft->activeSize == pixelSize) {
    return;
  }
  // One FT_Size per pixel size, so switching between label sizes does not re-scale the face each time.
  auto it = m_ft->sizes.find(pixelSize);
  if (it == m_ft->sizes.end()) {
    FT_Size size = nullptr;
    FT_New_Size(m_ft->face, &size);
    // FT_Set_Pixel_Sizes changes the active size object, so the new one is activated before it is
    // scaled.
    FT_Activate_Size(size);
    if (FT_Error error = FT_Set_Pixel_Sizes(m_ft->face, 0, static_cast<FT_UInt>(pixelSize))) {
      Log::Error("Font '{}': cannot scale to {} px ({})", m_path, pixelSize, FreeTypeErrorText(error));
    }
    it = m_ft->sizes.emplace(pixelSize, size).first;
  }
  FT_Activate_Size(it->second);
  m_ft->activeSize = pixelSize;
}

const Glyph& Font::GetGlyph(char32_t codePoint, int pixelSize) {
  assert(pixelSize >= 1 && pixelSize <= kMaxPixelSize);
  pixelSize = ClampPixelSize(pixelSize);
  // The index is replaced before the cache lookup, so all code points the font lacks share one
  // cached glyph per size.
  std::uint32_t index = FT_Get_Char_Index(m_ft->face, codePoint);
  if (index == 0) {
    index = m_replacementIndex;
  }
  auto it = m_cache->glyphs.find(GlyphKey(index, pixelSize));
  if (it != m_cache->glyphs.end()) {
    return it->second;
  }
  return Rasterise(index, pixelSize);
}

// Renders one glyph, copies its bitmap into the atlas and caches the result. It expects that the
// key is not cached yet.
const Glyph& Font::Rasterise(std::uint32_t glyphIndex, int pixelSize) {
  ActivateSize(pixelSize);
  Glyph glyph;
  glyph.glyphIndex = glyphIndex;

  FT_Face face = m_ft->face;
  // Light hinting snaps only vertically: crisp baselines and x-heights without distorting shapes.
  FT_Error error = FT_Load_Glyph(face, glyphIndex, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP);
  if (error != 0) {
    Log::Warning("Font '{}': glyph {} at {} px could not be rendered ({}); it stays blank", m_path, glyphIndex,
                 pixelSize, FreeTypeErrorText(error));
    // The blank glyph is cached too, so the failure is logged once and not retried until
    // ClearCache.
    return m_cache->glyphs.emplace(GlyphKey(glyphIndex, pixelSize), glyph).first->second;
  }

  FT_GlyphSlot slot = face->glyph;
  // FreeType gives advances in 1/64 px: 640 is 10 px.
  glyph.advance = static_cast<float>(slot->advance.x) / 64.0f;
  glyph.bearingX = slot->bitmap_left;
  glyph.bearingY = slot->bitmap_top;

  const FT_Bitmap* bitmap = &slot->bitmap;
  FT_Bitmap converted;
  // Initialised even when nothing is converted, so that FT_Bitmap_Done below is valid on both
  // paths.
  FT_Bitmap_Init(&converted);
  if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY && bitmap->rows > 0 && bitmap->width > 0) {
    // Anything but 8-bit coverage (a mono outline render, say) is widened and scaled to 0..255.
    FT_Bitmap_Convert(m_ft->library, bitmap, &converted, 1);
    // A mono bitmap has 2 levels, so 1 becomes 1 * 255 / 1 = 255. The minimum of 2 keeps the
    // divisor above zero.
    const int levels = std::max(2, static_cast<int>(converted.num_grays));
    for (unsigned int i = 0; i < converted.rows * static_cast<unsigned int>(converted.pitch); ++i) {
      converted.buffer[i] = static_cast<unsigned char>(converted.buffer[i] * 255 / (levels - 1));
    }
    bitmap = &converted;
  }

  glyph.width = static_cast<int>(bitmap->width);
  glyph.height = static_cast<int>(bitmap->rows);
  if (glyph.width > 0 && glyph.height > 0) {
    // Insert gets the top row and the signed step between rows: with a pitch of -16 and 10 rows,
    // the top row starts 144 bytes into the buffer.
    const int pitch = bitmap->pitch;
    // A negative pitch means the buffer starts at the bottom row.
    const std::uint8_t* top =
        pitch >= 0 ? bitmap->buffer : bitmap->buffer + static_cast<std::ptrdiff_t>(-pitch) * (glyph.height - 1);
    // The last page's size is noted because Insert may grow it, and UVs are relative to page size,
    // so glyphs already on it would point at the wrong texels.
    const int lastPage = m_atlas.PageCount() - 1;
    const int lastWidth = lastPage >= 0 ? m_atlas.PageWidth(lastPage) : 0;
    const int lastHeight = lastPage >= 0 ? m_atlas.PageHeight(lastPage) : 0;
    glyph.region = m_atlas.Insert(glyph.width, glyph.height, top, pitch);
    if (lastPage >= 0 && (m_atlas.PageWidth(lastPage) != lastWidth || m_atlas.PageHeight(lastPage) != lastHeight)) {
      RefreshUvs(lastPage);
    }
    // Set separately, as this glyph is not in the cache yet and RefreshUvs does not reach it.
    glyph.uv = m_atlas.Uv(glyph.region);
  }
  // Released only after Insert, since the rows passed to it may lie in this buffer.
  FT_Bitmap_Done(m_ft->library, &converted);

  return m_cache->glyphs.emplace(GlyphKey(glyphIndex, pixelSize), glyph).first->second;
}

void Font::RefreshUvs(int page) {
  // Regions stay put in pixels; only their UVs are computed again.
  for (auto& [key, glyph] : m_cache->glyphs) {
    if (glyph.region.page == page) {
      glyph.uv = m_atlas.Uv(glyph.region);
    }
  }
}

float Font::Kerning(std::uint32_t leftGlyphIndex, std::uint32_t rightGlyphIndex, int pixelSize) const {
  // Index 0 is the missing glyph, which is not kerned.
  if (!HasKerning() || leftGlyphIndex == 0 || rightGlyphIndex == 0) {
    return 0.0f;
  }
  // Unscaled values keep kerning independent of whichever size is active right now.
  FT_Vector delta{0, 0};
  if (FT_Get_Kerning(m_ft->face, leftGlyphIndex, rightGlyphIndex, FT_KERNING_UNSCALED, &delta) != 0) {
    return 0.0f;
  }
  // Font units to pixels: -128 units at 32 px with 2048 units per em is -128 * 32 / 2048 = -2 px.
  return static_cast<float>(delta.x) * static_cast<float>(ClampPixelSize(pixelSize)) /
         static_cast<float>(m_ft->face->units_per_EM);
}

bool Font::HasKerning() const { return FT_HAS_KERNING(m_ft->face); }

FontMetrics Font::Metrics(int pixelSize) {
  // face->size refers to the active size, so it has to be switched before the metrics are read.
  ActivateSize(ClampPixelSize(pixelSize));
  const FT_Size_Metrics& m = m_ft->face->size->metrics;
  return {static_cast<float>(m.ascender) / 64.0f, static_cast<float>(m.descender) / 64.0f,
          static_cast<float>(m.height) / 64.0f};
}

void Font::ClearCache() {
  // Glyphs and atlas are emptied together, because cached regions refer to atlas pages. The
  // FT_Size objects are kept for reuse.
  m_cache->glyphs.clear();
  m_atlas.Clear();
}

} // namespace tq
