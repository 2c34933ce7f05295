/*
 * Checks which boxes a camera passes on to the opaque draw list, and how it maps between world and
 * screen points. The culling tests place a camera and boxes, run Step to make a frame and then
 * look the boxes up in the view, so a setting has to be made before the Step that is meant to show
 * it. The projection tests ask the camera directly without a Step, and their pixel numbers belong
 * to a target 320 wide and 240 high.
 */
#include "RenderTestScene.h"

#include <glm/geometric.hpp>

namespace tq::test {
namespace {

class CameraCulling : public RenderFixture {
protected:
  // Compares the translation column of each model matrix exactly with the renderer's position, so
  // the boxes of one test need positions of their own: two at the same place could not be told
  // apart.
  bool Drawn(const MeshRenderer& renderer) {
    for (const DrawItem& item : View().opaque)
      if (glm::vec3(item.model[3]) == renderer.GetTransform().Position()) return true;
    return false;
  }
};

struct CullCase {
  int layer;
  float tableEntry;
  float expected;
};

class CullDistanceTable : public ::testing::TestWithParam<CullCase> {};

TEST_P(CullDistanceTable, ZeroMeansTheFarPlane) {
  World world;
  Scene& scene = world.ActiveScene();
  Camera& camera = scene.CreateObject("Camera").AddComponent<Camera>();
  camera.farClipPlane = 100.0f;
  // Layer -1 lies outside the table and must not be written, but CullDistance below is still asked
  // about it and has to answer with the far plane.
  if (GetParam().layer >= 0 && GetParam().layer < Camera::kLayerCount)
    camera.layerCullDistances[static_cast<size_t>(GetParam().layer)] = GetParam().tableEntry;
  EXPECT_FLOAT_EQ(camera.CullDistance(GetParam().layer), GetParam().expected);
}

// An entry can shorten the range but not extend it: 10 stays 10, while 250 is cut to the far plane
// at 100.
INSTANTIATE_TEST_SUITE_P(Cases, CullDistanceTable,
                         ::testing::Values(CullCase{0, 0.0f, 100.0f}, CullCase{3, 10.0f, 10.0f},
                                           CullCase{31, 25.0f, 25.0f}, CullCase{5, 250.0f, 100.0f},
                                           CullCase{-1, 0.0f, 100.0f}, CullCase{32, 0.0f, 100.0f}));

TEST_F(CameraCulling, PerLayerDistancesDropFarObjectsOfThatLayerOnly) {
  Camera& camera = AddCamera({0, 0, 0}, {0, 0, 1});
  camera.farClipPlane = 100.0f;
  camera.layerCullDistances[8] = 10.0f;
  MeshRenderer& nearBolt = AddBox("NearBolt", {0, 0, 5}, nullptr, 8);
  MeshRenderer& farBolt = AddBox("FarBolt", {0, 0, 15}, nullptr, 8);
  // Same 15 m as the far bolt but on layer 0, so only the layer can explain a different result. It
  // stands 2 m aside because Drawn tells boxes apart by position.
  MeshRenderer& farWall = AddBox("FarWall", {2, 0, 15}, nullptr, 0);
  MeshRenderer& beyondFar = AddBox("BeyondFar", {-2, 0, 150}, nullptr, 0);
  Step();
  EXPECT_TRUE(Drawn(nearBolt));
  EXPECT_FALSE(Drawn(farBolt));
  EXPECT_TRUE(Drawn(farWall)) << "layer 0 has 0 in the table: the far plane applies";
  EXPECT_FALSE(Drawn(beyondFar));
}

TEST_F(CameraCulling, DistanceIsAlongTheViewUnlessSpherical) {
  Camera& camera = AddCamera({0, 0, 0}, {0, 0, 1});
  camera.layerCullDistances[4] = 9.0f;
  // 8 m ahead and 5 m to the side: 8 m along the view, 9.4 m away.
  MeshRenderer& side = AddBox("Side", {5, 0, 8}, nullptr, 4);
  Step();
  EXPECT_TRUE(Drawn(side));
  // Nothing moves and the limit stays 9: the measure alone changes from 8 to 9.4 m, which is now
  // too far. The second Step is needed to get a view made with the new setting.
  camera.layerCullSpherical = true;
  Step();
  EXPECT_FALSE(Drawn(side));
}

TEST_F(CameraCulling, CullingMaskAndViewFrustumFilterObjects) {
  Camera& camera = AddCamera({0, 0, 0}, {0, 0, 1});
  // Clears bit 9 and leaves the other layers visible. The hidden box stands well inside the view,
  // so the mask is the only reason left for dropping it.
  camera.cullingMask.bits &= ~(1u << 9);
  MeshRenderer& hidden = AddBox("HiddenLayer", {1, 0, 5}, nullptr, 9);
  MeshRenderer& behind = AddBox("Behind", {0, 0, -5}, nullptr, 0);
  MeshRenderer& ahead = AddBox("Ahead", {0, 0, 5}, nullptr, 0);
  Step();
  EXPECT_FALSE(Drawn(hidden));
  EXPECT_FALSE(Drawn(behind));
  EXPECT_TRUE(Drawn(ahead));
}

TEST_F(CameraCulling, CamerasDrawInOrderOfDepth) {
  // The camera with the higher depth is created first, so views in order of creation would fail
  // the checks below.
  Camera& overlayCamera = AddCamera({0, 0, 0}, {0, 0, 1}, "Top");
  overlayCamera.depth = 5.0f;
  overlayCamera.clearFlags = CameraClearFlags::Depth;
  Camera& mainCamera = AddCamera({0, 0, 0}, {0, 0, 1}, "Main");
  mainCamera.depth = -1.0f;
  Step();
  ASSERT_EQ(render.LastFrame().viewCount, 2u);
  // The test never sets clear flags on the main camera, so Skybox tells its view from the
  // overlay's, which was given Depth.
  EXPECT_EQ(View(0).clearFlags, CameraClearFlags::Skybox);
  EXPECT_EQ(View(1).clearFlags, CameraClearFlags::Depth);
  overlayCamera.SetEnabled(false);
  Step();
  EXPECT_EQ(render.LastFrame().viewCount, 1u);
}

TEST_F(CameraCulling, DepthTextureModeIsKeptAsGiven) {
  Camera& camera = AddCamera({0, 0, 0}, {0, 0, 1});
  camera.depthTextureMode = DepthTextureMode::kDepth | DepthTextureMode::kMotionVectors;
  Step();
  // Pins the combined numeric value of the two flags, and that a Step leaves the field alone.
  EXPECT_EQ(camera.depthTextureMode, 5);
}

class CameraProjection : public RenderFixture {};

TEST_F(CameraProjection, ScreenPointToRayAndWorldToScreenPointRoundTrip) {
  Camera& camera = AddCamera({1, 2, -6}, {0, 0.5f, 0});
  camera.fieldOfView = 50.0f;
  const glm::vec3 points[] = {{0, 0, 0}, {1.5f, -0.5f, 2.0f}, {-2, 1, 5}, {0.3f, 2.0f, -3.0f}};
  for (const glm::vec3& p : points) {
    const glm::vec3 screen = camera.WorldToScreenPoint(p);
    ASSERT_GT(screen.z, 0.0f);
    const Ray ray = camera.ScreenPointToRay(screen);
    const glm::vec3 toPoint = p - ray.origin;
    // The direction has unit length, checked below, so the dot product is the distance along the
    // ray. Taking that part away from toPoint leaves the sideways miss.
    const float along = glm::dot(toPoint, ray.direction);
    EXPECT_GT(along, 0.0f);
    EXPECT_NEAR(glm::length(toPoint - along * ray.direction), 0.0f, 1e-3f) << "ray misses the point";
    EXPECT_NEAR(glm::length(camera.ScreenToWorldPoint(screen) - p), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
  }
}

TEST_F(CameraProjection, ScreenOriginIsBottomLeft) {
  Camera& camera = AddCamera({0, 0, 0}, {0, 0, 1});
  const glm::vec3 centre = camera.WorldToScreenPoint({0, 0, 10});
  EXPECT_NEAR(centre.x, 160.0f, 1e-3f);
  EXPECT_NEAR(centre.y, 120.0f, 1e-3f);
  // The z of a screen point is the distance along the view in world units, not a depth between 0
  // and 1. ScreenToWorldPoint in the round trip above relies on it.
  EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
  const glm::vec3 upRight = camera.WorldToScreenPoint({1, 1, 10});
  EXPECT_GT(upRight.x, 160.0f) << "+X is to the right";
  EXPECT_GT(upRight.y, 120.0f) << "+Y is up, so higher on screen";
  const Ray middle = camera.ScreenPointToRay(glm::vec2(160, 120));
  EXPECT_NEAR(glm::dot(middle.direction, glm::vec3(0, 0, 1)), 1.0f, 1e-5f);
  EXPECT_NEAR(middle.origin.z, camera.nearClipPlane, 1e-4f) << "rays start on the near plane";
  EXPECT_LT(camera.WorldToScreenPoint({0, 0, -5}).z, 0.0f) << "behind the camera";
}

TEST_F(CameraProjection, ViewportRectAndOrthographicCameras) {
  Camera& camera = AddCamera({0, 0, 0}, {0, 0, 1});
  // The rect holds x, y, width and height as shares of the target: 0.5 of 320 gives a left edge at
  // 160 and a width of 160, so the view's centre lies at 160 + 80 = 240.
  camera.rect = {0.5f, 0.0f, 0.5f, 1.0f};
  EXPECT_EQ(camera.PixelRect(), glm::ivec4(160, 0, 160, 240));
  EXPECT_NEAR(camera.WorldToScreenPoint({0, 0, 10}).x, 240.0f, 1e-3f);
  camera.orthographic = true;
  // The size is half the visible height: a point 2 units up lands on the top edge at pixel 240,
  // and a ray from that pixel starts at y = 2.
  camera.orthographicSize = 2.0f;
  const glm::vec3 top = camera.WorldToScreenPoint({0, 2, 10});
  EXPECT_NEAR(top.y, 240.0f, 1e-3f);
  const Ray ray = camera.ScreenPointToRay(glm::vec2(240, 240));
  EXPECT_NEAR(ray.origin.y, 2.0f, 1e-4f);
  EXPECT_NEAR(ray.direction.z, 1.0f, 1e-5f) << "orthographic rays are parallel";
}

TEST_F(CameraProjection, MainIsTheEnabledCameraTaggedMainCamera) {
  AddCamera({0, 0, 0}, {0, 0, 1}, "Other");
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera& main = AddCamera({0, 0, 0}, {0, 0, 1}, "Main");
  main.GetGameObject().SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(), &main);
  // The other camera is still enabled here, but it has no tag and so does not step in.
  main.SetEnabled(false);
  EXPECT_EQ(Camera::Main(), nullptr);
}

} // namespace
} // namespace tq::test
