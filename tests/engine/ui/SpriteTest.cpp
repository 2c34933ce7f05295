/*
 * Loads sprites by name from a temporary content folder and inspects the pixels of the resulting
 * textures. The fixture points the global content root at that folder and puts it back afterwards,
 * so a test only has to write its PNG into the sprites folder before loading. Built-in shapes are
 * asked for by name and need no file.
 */
#include "engine/ui/Sprite.h"

#include "engine/core/World.h"
#include "engine/io/Resources.h"
#include "engine/render/Image.h"
#include "engine/ui/UiTypes.h"
#include "tests/support/WorldFixture.h"

#include <fstream>
#include <gtest/gtest.h>

namespace tq::test {
namespace {

class SpriteTest : public ::testing::Test {
protected:
  World world; // first: the content folder below is this world's
  SpriteTest() {
    RegisterUiTypes();
    std::filesystem::create_directories(content.Path() / "sprites");
    Resources::SetContentRoot(content.Path());
  }
  // The body of the destructor runs before the members are destroyed, so the root is switched back
  // while the temporary folder still exists.
  ~SpriteTest() override { Resources::SetContentRoot("content"); }
  TempFolder content;
};

// Texture rows run bottom-up.
Rgba8 TexturePixel(const Texture& t, int x, int rowFromBottom) {
  // Four bytes per pixel, rows packed without gaps: in a 3 wide texture, x 0 in row 1 starts at
  // byte (1 * 3 + 0) * 4 = 12.
  const size_t i = (static_cast<size_t>(rowFromBottom) * t.width + x) * 4;
  return {t.pixels[i], t.pixels[i + 1], t.pixels[i + 2], t.pixels[i + 3]};
}

TEST_F(SpriteTest, PngFromTheSpritesFolderLoadsWithItsTopRowAtTheTop) {
  Image image(3, 2, {0, 0, 255, 255});
  image.SetPixel(0, 0, {255, 0, 0, 255}); // top-left in the file
  ASSERT_TRUE(image.SavePng(content.Path() / "sprites" / "Marker.png").Ok());
  auto sprite = Resources::Load<Sprite>("Marker");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->Width(), 3);
  EXPECT_EQ(sprite->Height(), 2);
  // The file's top row is the last of the texture's two rows, hence row 1.
  EXPECT_EQ(TexturePixel(sprite->GetTexture(), 0, 1), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(TexturePixel(sprite->GetTexture(), 0, 0), (Rgba8{0, 0, 255, 255}));
  EXPECT_EQ(sprite->name, "Marker");
}

TEST_F(SpriteTest, MissingOrBrokenFilesAndUnknownBuiltinsAreErrorsNamingThem) {
  auto missing = Resources::Load(std::type_index(typeid(Sprite)), "Nope");
  ASSERT_FALSE(missing.Ok());
  EXPECT_NE(missing.ErrorMessage().find("Nope.png"), std::string::npos) << missing.ErrorMessage();

  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // load.
  std::ofstream(content.Path() / "sprites" / "Broken.png") << "not a png";
  auto broken = Resources::Load(std::type_index(typeid(Sprite)), "Broken");
  ASSERT_FALSE(broken.Ok());
  EXPECT_NE(broken.ErrorMessage().find("Broken.png"), std::string::npos) << broken.ErrorMessage();

  auto unknown = Resources::Load(std::type_index(typeid(Sprite)), "Builtin/Hexagon");
  ASSERT_FALSE(unknown.Ok());
  EXPECT_NE(unknown.ErrorMessage().find("Builtin/Hexagon"), std::string::npos);

  EXPECT_FALSE(Resources::Load(std::type_index(typeid(Sprite)), "../secret").Ok());
}

TEST_F(SpriteTest, BuiltinCircleIsOpaqueInsideAndClearOutside) {
  auto circle = Sprite::Builtin("Builtin/Circle");
  ASSERT_NE(circle, nullptr);
  const Texture& t = circle->GetTexture();
  EXPECT_EQ(TexturePixel(t, t.width / 2, t.height / 2).a, 255);
  EXPECT_EQ(TexturePixel(t, 0, 0).a, 0);
  auto ring = Sprite::Builtin("Builtin/Ring");
  ASSERT_NE(ring, nullptr);
  // Uses the circle's dimensions, so both built-in textures must have the same size.
  EXPECT_EQ(TexturePixel(ring->GetTexture(), t.width / 2, t.height / 2).a, 0) << "a ring is hollow";
  EXPECT_EQ(TexturePixel(ring->GetTexture(), t.width / 2, 3).a, 255);
}

} // namespace
} // namespace tq::test
