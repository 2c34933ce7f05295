/*
 * Checks materials on their own, the private instances that renderers make of shared ones, and
 * their JSON form. The instance tests give boxes a material, change what GetMaterial or
 * GetMaterials returns, and after a Step read the material of the matching draw item. The file
 * tests pass JSON to Material::Parse, directly or by way of Resources, and look at the values read
 * or at the file and place named in the error.
 */
#include "RenderTestScene.h"
#include "engine/core/World.h"
#include "engine/io/Resources.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace tq::test {
namespace {

class MaterialInstances : public RenderFixture {};

// Boxes may share a mesh, so the position has to match exactly as well. Returns null when the
// renderer wasn't drawn; otherwise the pointer leads into the view's own list. The cast is there
// because DrawnMesh can't be called on a const renderer.
const DrawItem* ItemOf(const RenderView& view, const Renderer& renderer) {
  const Mesh* mesh = const_cast<Renderer&>(renderer).DrawnMesh().get();
  const glm::vec3 position = renderer.GetTransform().Position();
  for (const DrawItem& item : view.opaque)
    if (item.mesh == mesh && glm::vec3(item.model[3]) == position) return &item;
  return nullptr;
}

TEST_F(MaterialInstances, HighlightingOneRendererLeavesTheOtherAndTheAssetUnchanged) {
  auto shared = Paint(Color(0.8f, 0.1f, 0.1f));
  AddCamera({0, 0, -6}, {0, 0, 0});
  MeshRenderer& a = AddBox("A", {-1, 0, 0}, shared);
  MeshRenderer& b = AddBox("B", {1, 0, 0}, shared);

  // This access is what gives the renderer its own copy, so it comes before the Step that is to
  // draw it.
  Material* own = a.GetMaterials().at(0);
  own->SetFloat("_Highlighted", 1.0f);
  Step();

  EXPECT_NE(own, shared.get());
  EXPECT_EQ(shared->GetFloat("_Highlighted"), 0.0f);
  // A missing float also reads as 0, so only this check shows that nothing was written to the
  // shared material.
  EXPECT_FALSE(shared->HasProperty("_Highlighted"));
  // Asking b for its materials is an access too, so it waits until after the Step; the view
  // already holds what b was drawn with.
  EXPECT_EQ(b.GetMaterials().at(0)->GetFloat("_Highlighted"), 0.0f);
  const DrawItem* drawnA = ItemOf(View(), a);
  const DrawItem* drawnB = ItemOf(View(), b);
  ASSERT_TRUE(drawnA && drawnB);
  EXPECT_EQ(drawnA->material->GetFloat("_Highlighted"), 1.0f);
  EXPECT_EQ(drawnB->material->GetFloat("_Highlighted"), 0.0f);
  EXPECT_EQ(drawnA->material->GetColor("_Color"), Color(0.8f, 0.1f, 0.1f));
}

TEST_F(MaterialInstances, InstancesAreMadeOnceAndDrawnFromThenOn) {
  auto shared = Paint(Color(0.2f, 0.4f, 0.9f));
  AddCamera({0, 0, -6}, {0, 0, 0});
  MeshRenderer& a = AddBox("A", {0, 0, 0}, shared);

  // This Step has to come before the first GetMaterial, since it shows the state in which no
  // instance exists.
  Step();
  EXPECT_EQ(ItemOf(View(), a)->material, shared.get()) << "before any access the shared asset is drawn";
  Material* first = a.GetMaterial();
  EXPECT_EQ(a.GetMaterials().at(0), first) << "the instance is made once";
  EXPECT_EQ(first->name, shared->name + " (Instance)");
  // Changes the asset after the copy was taken; the instance must keep its old colour.
  shared->SetColor("_Color", Color::Black());
  Step();
  EXPECT_EQ(ItemOf(View(), a)->material, first);
  EXPECT_EQ(first->GetColor("_Color"), Color(0.2f, 0.4f, 0.9f))
      << "the asset's later changes do not reach the instance";
}

TEST_F(MaterialInstances, ReplacingTheSharedMaterialReplacesThatSlotsInstance) {
  AddCamera({0, 0, -6}, {0, 0, 0});
  MeshRenderer& a = AddBox("A", {0, 0, 0}, Paint(Color::White()));
  a.GetMaterial()->SetFloat("_Highlighted", 1.0f);
  // The slot's highlighted instance is dropped, and the next GetMaterial makes a new one from the
  // green material. The highlight reading 0 shows that nothing was carried over.
  a.SetSharedMaterial(0, Paint(Color(0, 1, 0)));
  EXPECT_EQ(a.GetMaterial()->GetColor("_Color"), Color(0, 1, 0));
  EXPECT_EQ(a.GetMaterial()->GetFloat("_Highlighted"), 0.0f);
}

TEST_F(MaterialInstances, ARendererWithoutMaterialsStillHandsOutAnInstance) {
  AddCamera({0, 0, -6}, {0, 0, 0});
  MeshRenderer& a = AddBox("A", {0, 0, 0}, nullptr);
  ASSERT_NE(a.GetMaterial(), nullptr);
  a.GetMaterial()->SetFloat("_Highlighted", 1.0f);
  // The instance stands in for the default material, which other renderers without materials
  // depend on, so the write must not reach it.
  EXPECT_EQ(Renderer::DefaultMaterial().GetFloat("_Highlighted"), 0.0f);
  Step();
  EXPECT_EQ(ItemOf(View(), a)->material->GetFloat("_Highlighted"), 1.0f);
}

TEST(Material, CopiesAreIndependentAndGetTheirOwnId) {
  Material original("Lit/Transparent");
  original.SetFloat("_Glossiness", 0.5f);
  Material copy(original);
  copy.SetFloat("_Glossiness", 0.9f);
  copy.SetColor("_Color", Color(0, 0, 1, 0.5f));
  EXPECT_EQ(original.GetFloat("_Glossiness"), 0.5f);
  // White is what an unset colour reads as, so the copy's blue did not leak back.
  EXPECT_EQ(original.GetColor("_Color"), Color::White());
  EXPECT_NE(copy.Id(), original.Id());
  EXPECT_TRUE(copy.IsTransparent());
}

TEST(Material, MissingPropertiesReadAsDefaults) {
  Material m;
  EXPECT_EQ(m.GetFloat("_Nothing"), 0.0f);
  EXPECT_EQ(m.GetColor("_Nothing"), Color::White());
  EXPECT_FALSE(m.HasProperty("_Nothing"));
  // A new material does have a colour, while the unknown name above reads as the same white; only
  // HasProperty tells the two apart.
  EXPECT_TRUE(m.HasProperty("_Color"));
}

TEST(Material, UnknownShaderIsRefusedAndLogged) {
  // The capture has to exist before the call that logs. Console output is off meanwhile so that an
  // expected error doesn't clutter the test run.
  LogCapture log;
  Log::SetConsoleEnabled(false);
  Material m("Lit");
  EXPECT_FALSE(m.SetShader("Toon"));
  EXPECT_EQ(m.Shader(), "Lit");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "unknown shader 'Toon'"));
  // The switch is global and would stay off for later tests. The checks above are non-fatal, so a
  // failure still gets here.
  Log::SetConsoleEnabled(true);
}

TEST(MaterialFile, ReadsShaderFloatsAndColors) {
  // Covers both ways to write a colour, a hex string and a list, each without alpha, which then
  // has to be 1. The whole number 1 must be accepted as a float.
  auto doc = nlohmann::json::parse(R"({"shader": "Lit", "floats": {"_Glossiness": 0.4, "_Metallic": 1},
                                       "colors": {"_Color": "#ff0000", "_EmissionColor": [0.1, 0.2, 0.3]}})");
  auto m = Material::Parse(doc, "Chrome.json");
  ASSERT_TRUE(m) << m.ErrorMessage();
  EXPECT_EQ(m.Value()->Kind(), ShaderKind::Lit);
  EXPECT_FLOAT_EQ(m.Value()->GetFloat("_Glossiness"), 0.4f);
  EXPECT_FLOAT_EQ(m.Value()->GetFloat("_Metallic"), 1.0f);
  EXPECT_EQ(m.Value()->GetColor("_Color"), Color(1, 0, 0, 1));
  EXPECT_EQ(m.Value()->GetColor("_EmissionColor"), Color(0.1f, 0.2f, 0.3f, 1));
}

// The fragment is the text the error must contain, usually the path to the wrong value inside the
// document, such as /floats/_Glossiness.
struct BadMaterial {
  const char* json;
  const char* fragment;
};

class MaterialFileErrors : public ::testing::TestWithParam<BadMaterial> {};

TEST_P(MaterialFileErrors, NameTheFileAndThePlace) {
  auto r = Material::Parse(nlohmann::json::parse(GetParam().json), "content/materials/Bad.json");
  ASSERT_FALSE(r);
  EXPECT_NE(r.ErrorMessage().find("content/materials/Bad.json"), std::string::npos) << r.ErrorMessage();
  EXPECT_NE(r.ErrorMessage().find(GetParam().fragment), std::string::npos) << r.ErrorMessage();
}

// An unknown key is an error and isn't skipped, so a misspelt section can't go unnoticed. The last
// case has no path because the document as a whole has the wrong type.
INSTANTIATE_TEST_SUITE_P(Cases, MaterialFileErrors,
                         ::testing::Values(BadMaterial{R"({"shader": "Toon"})", "/shader"},
                                           BadMaterial{R"({"shader": 3})", "/shader"},
                                           BadMaterial{R"({"floats": [1, 2]})", "/floats"},
                                           BadMaterial{R"({"floats": {"_Glossiness": "high"}})", "/floats/_Glossiness"},
                                           BadMaterial{R"({"colors": {"_Color": [1]}})", "/colors/_Color"},
                                           BadMaterial{R"({"colour": {}})", "/colour: unknown key"},
                                           BadMaterial{R"([1, 2])", "expected an object"}));

TEST(MaterialFile, LoadsByNameThroughResourcesAndReportsBrokenFiles) {
  World world;
  TempFolder folder;
  std::filesystem::create_directories(folder.Path() / "materials");
  std::ofstream(folder.Path() / "materials" / "Red.json") << R"({"colors": {"_Color": [1, 0, 0]}})";
  // The text stops in the middle of an object, so this fails as JSON before any material rule
  // applies.
  std::ofstream(folder.Path() / "materials" / "Broken.json") << R"({"colors": )";
  // The material type has to be registered and the content root set before the first Load. The
  // name Red then stands for materials/Red.json under that root.
  RegisterRenderTypes();
  Resources::SetContentRoot(folder.Path());
  auto red = Resources::Load(std::type_index(typeid(Material)), "Red");
  ASSERT_TRUE(red) << red.ErrorMessage();
  EXPECT_EQ(std::dynamic_pointer_cast<Material>(red.Value())->GetColor("_Color"), Color(1, 0, 0));
  auto broken = Resources::Load(std::type_index(typeid(Material)), "Broken");
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.ErrorMessage().find("Broken.json"), std::string::npos) << broken.ErrorMessage();
  auto missing = Resources::Load(std::type_index(typeid(Material)), "Nowhere");
  EXPECT_FALSE(missing);
}

TEST(MaterialFile, EveryShippedMaterialLoads) {
  const auto folder = std::filesystem::path(TORQWAY_SOURCE_DIR) / "content" / "materials";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    // The last argument makes a syntax error return a discarded value instead of throwing, so the
    // check below can name the file.
    auto doc = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << entry.path();
    auto m = Material::Parse(doc, entry.path().string());
    // Non-fatal, so one run reports each material that fails to parse.
    EXPECT_TRUE(m) << m.ErrorMessage();
    ++count;
  }
  // Without a minimum the test would pass on a folder with no materials, as the loop would check
  // nothing.
  EXPECT_GE(count, 5);
}

} // namespace
} // namespace tq::test
