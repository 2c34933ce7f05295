/*
 * Checks an RGBA image class: pixel addressing, flipping, saving and loading PNG files, decoding
 * other colour types, and refusing damaged input. A round trip through the class alone could hide
 * a mistake made the same way in both directions, so the colour type cases are written straight
 * through libpng and compared with expected pixels held beside them. The damage tests take a good
 * encoded picture, cut or change its bytes and expect a failed Result. Tests that need the disk
 * share a fixture with its own folder.
 */
#include "engine/render/Image.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <png.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace tq {
namespace {

namespace fs = std::filesystem;

class ImageFiles : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name keep test programs that run at the same time out of each
    // other's folders.
    dir = fs::temp_directory_path() / ("torqway-image-" + std::to_string(getpid()) + "-" + info->name());
    // An earlier run that died before TearDown may have left a folder under the same name, and its
    // files would upset the checks for files that must not exist.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Binary mode keeps newline bytes as they are. The stream closes when the function returns, so
  // the file is complete before a test loads it.
  void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  fs::path dir;
};

// A picture with every channel different in every pixel, so swapped rows, channels or columns show.
Image Gradient(int width, int height) {
  // Red depends on the column alone and green on the row alone, so mixing up x and y shows. The
  // casts wrap modulo 256 in wider pictures: at x = 7 red is 280 - 256 = 24.
  Image image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.SetPixel(x, y, {uint8_t(x * 40), uint8_t(y * 30), uint8_t(x * 7 + y * 11), uint8_t(255 - x * 20 - y)});
  return image;
}

// A fatal assertion can't be used in a function that returns a value, so a failed encode is
// recorded and an empty vector handed back.
std::vector<uint8_t> Encoded(const Image& image) {
  Result<std::vector<uint8_t>> bytes = image.EncodePng("test");
  EXPECT_TRUE(bytes.Ok()) << bytes.ErrorMessage();
  return bytes.Ok() ? bytes.Value() : std::vector<uint8_t>{};
}

// --- Pixels ----------------------------------------------------------------------------------------

TEST(Image, NewImageIsFilledAndPixelsAreAddressedByColumnAndRow) {
  Image image(3, 2, {1, 2, 3, 4});
  EXPECT_EQ(image.Width(), 3);
  EXPECT_EQ(image.Height(), 2);
  // 3 columns by 2 rows at 4 bytes a pixel, with no padding between rows.
  EXPECT_EQ(image.Bytes().size(), 24u);
  // The parentheses around the braces are needed: without them the preprocessor would split the
  // macro's arguments at the commas.
  EXPECT_EQ(image.GetPixel(2, 1), (Rgba8{1, 2, 3, 4}));
  image.SetPixel(2, 0, {9, 8, 7, 6});
  EXPECT_EQ(image.Bytes()[8], 9) << "row 0, column 2 starts at byte 8";
  EXPECT_EQ(image.Bytes()[11], 6);
}

TEST(Image, FlipVerticalReversesRows) {
  // Height 1 must stay as it is, and with 3 rows the middle one keeps its place while the outer
  // two swap. Flipping twice has to restore the original.
  for (int height : {1, 2, 3, 6}) {
    const Image original = Gradient(4, height);
    Image flipped = original;
    flipped.FlipVertical();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < 4; ++x) ASSERT_EQ(flipped.GetPixel(x, y), original.GetPixel(x, height - 1 - y));
    flipped.FlipVertical();
    EXPECT_EQ(flipped, original) << "height " << height;
  }
}

// --- Round trip ------------------------------------------------------------------------------------

TEST_F(ImageFiles, SaveThenLoadGivesTheSamePixels) {
  const Image original = Gradient(7, 5);
  const fs::path path = dir / "gradient.png";
  const Result<void> saved = original.SavePng(path);
  ASSERT_TRUE(saved.Ok()) << saved.ErrorMessage();
  EXPECT_FALSE(fs::exists(dir / "gradient.png.tmp")) << "temporary file left behind";
  const Result<Image> loaded = Image::LoadPng(path);
  ASSERT_TRUE(loaded.Ok()) << loaded.ErrorMessage();
  EXPECT_EQ(loaded.Value(), original);
}

TEST_F(ImageFiles, SaveReplacesAnExistingFile) {
  const fs::path path = dir / "shot.png";
  ASSERT_TRUE(Gradient(4, 4).SavePng(path).Ok());
  // Differs from the first picture in size and colour, so loading the old file again could not
  // pass.
  const Image second(2, 3, {10, 20, 30, 40});
  ASSERT_TRUE(second.SavePng(path).Ok());
  EXPECT_EQ(Image::LoadPng(path).Value(), second);
}

TEST_F(ImageFiles, SaveIntoAMissingFolderFailsNamingThePath) {
  // Saving must not create the missing folders, and the error has to carry the full path for the
  // user to find the mistake.
  const fs::path path = dir / "no" / "such" / "folder" / "shot.png";
  const Result<void> saved = Gradient(2, 2).SavePng(path);
  ASSERT_FALSE(saved.Ok());
  EXPECT_NE(saved.ErrorMessage().find(path.string()), std::string::npos) << saved.ErrorMessage();
}

TEST_F(ImageFiles, AnEmptyImageIsNotSaved) {
  // A default image has no pixels to write. It must be refused without leaving a file behind.
  const Result<void> saved = Image().SavePng(dir / "empty.png");
  ASSERT_FALSE(saved.Ok());
  EXPECT_NE(saved.ErrorMessage().find("empty image"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "empty.png"));
}

// --- Colour types ----------------------------------------------------------------------------------

// A PNG written straight through libpng in a chosen colour type and depth.
struct RawPng {
  std::string name;
  int width = 2;
  int height = 2;
  int depth = 8;
  int colorType = PNG_COLOR_TYPE_RGB;
  bool interlaced = false;
  std::vector<std::vector<uint8_t>> rows; // packed sample bytes as stored in the file
  std::vector<png_color> palette;
  // May be shorter than the palette; entries without a value here are opaque.
  std::vector<uint8_t> paletteAlpha;
  // When set, pixels whose gray sample equals grayKeyValue are marked as transparent in the file.
  bool grayKey = false;
  uint16_t grayKeyValue = 0;
  std::vector<Rgba8> expected; // row-major
};

// Called by libpng for each piece of output. The io pointer is the byte vector that EncodeRaw
// registered, so the whole file gathers in memory.
void AppendBytes(png_structp png, png_bytep data, size_t count) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + count);
}

// On an error libpng jumps back to the setjmp, skipping everything in between. This function
// therefore owns no objects with destructors; the vectors and the libpng structs belong to
// EncodeRaw, which cleans up whether this returns true or false.
bool WriteRaw(png_structp png, png_infop info, const RawPng& raw, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, raw.width, raw.height, raw.depth, raw.colorType,
               raw.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Palette and transparency have to be set before png_write_info, which writes out the chunks
  // that come ahead of the pixels.
  if (!raw.palette.empty()) png_set_PLTE(png, info, raw.palette.data(), static_cast<int>(raw.palette.size()));
  if (!raw.paletteAlpha.empty())
    png_set_tRNS(png, info, raw.paletteAlpha.data(), static_cast<int>(raw.paletteAlpha.size()), nullptr);
  if (raw.grayKey) {
    png_color_16 key{};
    key.gray = raw.grayKeyValue;
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  // Takes the whole picture at once, so the passes of an interlaced file need no loop here.
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

std::vector<uint8_t> EncodeRaw(const RawPng& raw) {
  std::vector<uint8_t> bytes;
  // libpng wants pointers to writable rows while raw is const. The copies must outlive the write
  // and must not be resized after their pointers are taken.
  std::vector<std::vector<uint8_t>> rowCopies = raw.rows;
  std::vector<png_bytep> rows;
  for (auto& row : rowCopies) rows.push_back(row.data());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &bytes, AppendBytes, nullptr);
  const bool ok = WriteRaw(png, info, raw, rows.data());
  png_destroy_write_struct(&png, &info);
  EXPECT_TRUE(ok) << raw.name;
  return bytes;
}

// Leaves width and height at 2, so a case of another size, a palette or a gray key has to be
// filled in afterwards.
RawPng Raw(std::string name, int depth, int colorType, std::vector<std::vector<uint8_t>> rows,
           std::vector<Rgba8> expected) {
  RawPng raw;
  raw.name = std::move(name);
  raw.depth = depth;
  raw.colorType = colorType;
  raw.rows = std::move(rows);
  raw.expected = std::move(expected);
  return raw;
}

std::vector<RawPng> ColourTypeCases() {
  const Rgba8 red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
  const Rgba8 black{0, 0, 0, 255}, grey{128, 128, 128, 255};
  std::vector<RawPng> cases;
  cases.push_back(Raw("Gray8", 8, PNG_COLOR_TYPE_GRAY, {{0, 100}, {200, 255}},
                      {black, {100, 100, 100, 255}, {200, 200, 200, 255}, white}));
  // 1-bit gray packs pixels into the high bits first: 0b10 then 0b01.
  cases.push_back(Raw("Gray1", 1, PNG_COLOR_TYPE_GRAY, {{0x80}, {0x40}}, {white, black, black, white}));
  // Samples are two bytes, high byte first. Both bytes are equal in each one, so dropping the low
  // byte and scaling by 257 agree: 0x8080 gives 128 either way.
  cases.push_back(Raw("Gray16", 16, PNG_COLOR_TYPE_GRAY, {{0xFF, 0xFF, 0x80, 0x80}, {0x00, 0x00, 0x01, 0x01}},
                      {white, grey, black, {1, 1, 1, 255}}));
  // Bytes alternate between gray and alpha, and the gray value goes into all three colours: 10, 20
  // becomes {10, 10, 10, 20}.
  cases.push_back(Raw("GrayAlpha", 8, PNG_COLOR_TYPE_GRAY_ALPHA, {{10, 20, 30, 40}, {50, 60, 70, 80}},
                      {{10, 10, 10, 20}, {30, 30, 30, 40}, {50, 50, 50, 60}, {70, 70, 70, 80}}));
  // Level 7 becomes transparent but keeps its colour, while the neighbouring level 8 stays opaque.
  RawPng keyed = Raw("GrayKeyedTransparent", 8, PNG_COLOR_TYPE_GRAY, {{7, 8}, {8, 7}},
                     {{7, 7, 7, 0}, {8, 8, 8, 255}, {8, 8, 8, 255}, {7, 7, 7, 0}});
  keyed.grayKey = true;
  keyed.grayKeyValue = 7;
  cases.push_back(keyed);
  cases.push_back(Raw("Rgb8", 8, PNG_COLOR_TYPE_RGB, {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 255, 255, 255}},
                      {red, green, blue, white}));
  cases.push_back(Raw(
      "Rgb16", 16, PNG_COLOR_TYPE_RGB,
      {{0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0}, {0, 0, 0, 0, 0xFF, 0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
      {red, green, blue, grey}));
  cases.push_back(Raw("Rgba8", 8, PNG_COLOR_TYPE_RGBA, {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}},
                      {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}));
  // Each byte holds two indices, the high half first: 0x01 is entries 0 and 1, red and green, and
  // 0x23 is entries 2 and 3, blue and white.
  RawPng palette4 = Raw("Palette4", 4, PNG_COLOR_TYPE_PALETTE, {{0x01}, {0x23}}, {red, green, blue, white});
  palette4.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  cases.push_back(palette4);
  RawPng paletteAlpha = Raw("PaletteWithAlpha", 8, PNG_COLOR_TYPE_PALETTE, {{0, 1}, {1, 0}},
                            {{10, 20, 30, 128}, {40, 50, 60, 255}, {40, 50, 60, 255}, {10, 20, 30, 128}});
  paletteAlpha.palette = {{10, 20, 30}, {40, 50, 60}};
  // One alpha for two palette entries: entry 0 gets 128 and entry 1 has to come out as 255.
  paletteAlpha.paletteAlpha = {128};
  cases.push_back(paletteAlpha);
  RawPng interlaced = Raw("InterlacedRgba", 8, PNG_COLOR_TYPE_RGBA, {}, {});
  // The interlace pattern repeats every 8 pixels, so a side of 9 reaches into a second tile both
  // across and down. The largest sample is 200 + 8 = 208, so nothing wraps.
  interlaced.width = interlaced.height = 9;
  interlaced.interlaced = true;
  for (int y = 0; y < 9; ++y) {
    interlaced.rows.emplace_back();
    for (int x = 0; x < 9; ++x) {
      const Rgba8 p{uint8_t(x * 25), uint8_t(y * 25), uint8_t(x + y), uint8_t(200 + x)};
      interlaced.rows.back().insert(interlaced.rows.back().end(), {p.r, p.g, p.b, p.a});
      interlaced.expected.push_back(p);
    }
  }
  cases.push_back(interlaced);
  return cases;
}

// GoogleTest finds this by argument type and prints the case's name; without it a failure would
// dump the raw bytes of the struct.
void PrintTo(const RawPng& raw, std::ostream* os) { *os << raw.name; }

class PngColourTypes : public ::testing::TestWithParam<RawPng> {};

TEST_P(PngColourTypes, LoadAsRgba8) {
  const RawPng& raw = GetParam();
  const Result<Image> image = Image::DecodePng(EncodeRaw(raw), raw.name);
  ASSERT_TRUE(image.Ok()) << image.ErrorMessage();
  // The sizes are fatal checks because the loops below run over the expected size and would
  // otherwise read pixels the image doesn't have.
  ASSERT_EQ(image.Value().Width(), raw.width);
  ASSERT_EQ(image.Value().Height(), raw.height);
  for (int y = 0; y < raw.height; ++y)
    for (int x = 0; x < raw.width; ++x) {
      const Rgba8 got = image.Value().GetPixel(x, y), want = raw.expected[size_t(y) * raw.width + x];
      EXPECT_EQ(got, want) << "pixel (" << x << ", " << y << ") is " << int(got.r) << " " << int(got.g) << " "
                           << int(got.b) << " " << int(got.a);
    }
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Image, PngColourTypes, ::testing::ValuesIn(ColourTypeCases()),
                         [](const auto& info) { return info.param.name; });

// --- Damaged files ---------------------------------------------------------------------------------

TEST_F(ImageFiles, AMissingFileIsAnErrorNamingIt) {
  const fs::path path = dir / "absent.png";
  const Result<Image> image = Image::LoadPng(path);
  ASSERT_FALSE(image.Ok());
  EXPECT_NE(image.ErrorMessage().find(path.string()), std::string::npos) << image.ErrorMessage();
  EXPECT_NE(image.ErrorMessage().find("no such file"), std::string::npos) << image.ErrorMessage();
}

TEST_F(ImageFiles, AFolderIsNotAnImage) {
  // The folder exists, so this has to give another message than a missing file.
  const Result<Image> image = Image::LoadPng(dir);
  ASSERT_FALSE(image.Ok());
  EXPECT_NE(image.ErrorMessage().find("not a regular file"), std::string::npos) << image.ErrorMessage();
}

TEST_F(ImageFiles, AFileThatIsNotAPngIsAnErrorNamingIt) {
  const fs::path path = dir / "notes.png";
  // At 11 bytes this is longer than the 8-byte PNG signature, so it must be refused for its
  // content and not for being short.
  WriteBytes(path, {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
  const Result<Image> image = Image::LoadPng(path);
  ASSERT_FALSE(image.Ok());
  EXPECT_NE(image.ErrorMessage().find(path.string()), std::string::npos);
  EXPECT_NE(image.ErrorMessage().find("not a PNG"), std::string::npos) << image.ErrorMessage();
}

TEST_F(ImageFiles, ATruncatedFileIsAnErrorNamingIt) {
  std::vector<uint8_t> bytes = Encoded(Gradient(16, 16));
  // The signature at the front survives the cut, so the error has to speak of truncation and not
  // of a file that isn't a PNG.
  bytes.resize(bytes.size() / 2);
  const fs::path path = dir / "half.png";
  WriteBytes(path, bytes);
  const Result<Image> image = Image::LoadPng(path);
  ASSERT_FALSE(image.Ok());
  EXPECT_NE(image.ErrorMessage().find(path.string()), std::string::npos) << image.ErrorMessage();
  EXPECT_NE(image.ErrorMessage().find("truncated"), std::string::npos) << image.ErrorMessage();
}

TEST(Image, EveryTruncationIsRefused) {
  const std::vector<uint8_t> bytes = Encoded(Gradient(5, 4));
  // Starts with no bytes at all and ends one byte short. The last cuts fall inside the closing
  // chunk, where the pixels are already complete but the file must still be refused.
  for (size_t length = 0; length < bytes.size(); ++length) {
    const Result<Image> image = Image::DecodePng(std::span(bytes.data(), length), "cut.png");
    ASSERT_FALSE(image.Ok()) << "a file cut to " << length << " of " << bytes.size() << " bytes loaded";
    // Searching backwards from position 0 can only match at the very start, so this requires the
    // name to come first in the message.
    ASSERT_EQ(image.ErrorMessage().rfind("cut.png: ", 0), 0u) << image.ErrorMessage();
  }
}

TEST(Image, EveryDamagedByteIsRefused) {
  const std::vector<uint8_t> good = Encoded(Gradient(5, 4));
  for (size_t at = 0; at < good.size(); ++at) {
    std::vector<uint8_t> bad = good;
    // XOR with a nonzero value is certain to change the byte. The loop reaches the signature,
    // lengths, chunk types, data and checksums in turn.
    bad[at] ^= 0x5A;
    const Result<Image> image = Image::DecodePng(bad, "bad.png");
    ASSERT_FALSE(image.Ok()) << "damage at byte " << at << " of " << good.size() << " went unnoticed";
  }
}

// The CRC-32 that PNG chunks use, worked out bit by bit, so that a test can change a chunk and
// still give it a matching checksum.
uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // Subtracting the low bit from 0 gives all ones when it is set and 0 otherwise, so the
    // polynomial is applied just for set bits without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Overwrites four bytes in place, so at + 4 must not go past the end. 100000 is 0x000186A0 and is
// stored as 00 01 86 A0.
void PutBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (24 - 8 * i));
}

TEST(Image, AnOversizedHeaderIsRefusedBeforeAllocating) {
  std::vector<uint8_t> bytes = Encoded(Gradient(2, 2));
  // IHDR data starts after the 8-byte signature and the chunk's length and type; its CRC follows 13 bytes on.
  PutBigEndian(bytes, 16, 100000);
  PutBigEndian(bytes, 20, 100000);
  // The checksum covers the 4 type bytes at 12 and the 13 data bytes, 17 in all. Without a new one
  // the header would be refused as damaged and its size never put to the test.
  PutBigEndian(bytes, 29, Crc32(&bytes[12], 17));
  // At 4 bytes a pixel this header asks for 40 GB, so the decoder has to turn it down on the
  // numbers alone.
  const Result<Image> image = Image::DecodePng(bytes, "huge.png");
  ASSERT_FALSE(image.Ok());
  EXPECT_NE(image.ErrorMessage().find("huge.png"), std::string::npos) << image.ErrorMessage();
}

} // namespace
} // namespace tq
