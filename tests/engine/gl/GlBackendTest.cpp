/*
 * Renders small scenes through the GL backend and checks them by golden images, by single pixels
 * and by the backend's upload counters. The helpers build a world with an orthographic camera
 * looking at quads around z = 0; world.Step draws the frame, and Screen then returns its pixels.
 * Pixels are indexed as y * kSize + x with the bottom row first. Float colours become bytes in two
 * ways, by truncation in the mesh helper and by rounding in the GL clear, which is why one half
 * appears as 127 in some checks and 128 in others.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraListener.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/gl/GlFixture.h"

using namespace engine;

namespace {

// Builds a unit square centred on the origin, with corners from the bottom left through the top
// left. The texture coordinates follow the same order, so (0, 0) lies at the bottom left.
std::shared_ptr<Mesh> quadMesh(glm::vec4 colour = glm::vec4(1)) {
  auto mesh = std::make_shared<Mesh>("quad");
  mesh->SetVertices({{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}});
  mesh->SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  // The conversion truncates: 0.5 * 255 = 127.5 becomes 127, and 0.3 * 255 = 76.5 becomes 76. The
  // exact pixel checks rely on this.
  auto c = glm::u8vec4(colour * 255.0f);
  mesh->SetColors32({c, c, c, c});
  EXPECT_TRUE(mesh->SetTriangles({0, 1, 2, 0, 2, 3}));
  return mesh;
}

std::shared_ptr<Texture2D> checker() {
  auto t = Texture2D::Create(4, 4, "checker");
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      t->SetPixel(x, y, (x + y) % 2 ? Color32(240, 200, 40, 255) : Color32(30, 60, 200, 255));
  t->SetPixel(0, 0, Color32(255, 0, 0, 255));  // bottom-left marks the orientation
  // Point filtering keeps neighbouring texels from mixing, so a sampled pixel has an exact texel
  // colour.
  t->SetFilterMode(FilterMode::Point);
  t->Apply();
  return t;
}

// A single texel gives the same colour at every texture coordinate, so the expected results do not
// depend on the mapping.
std::shared_ptr<Texture2D> solid(Color32 colour) {
  auto t = Texture2D::Create(1, 1);
  t->SetPixel(0, 0, colour);
  t->Apply();
  return t;
}

// Returns a pointer to a component that belongs to the world; it is valid only while its object
// lives.
Camera* orthoCamera(World& world, const char* name, float depth, glm::vec4 background) {
  auto* go = world.CreateGameObject(name);
  go->transform()->SetPosition({0, 0, -10});
  auto* camera = go->AddComponent<Camera>();
  camera->SetOrthographic(true);
  // This is half the view's height, so on the square screen the view covers -1 to 1 both ways.
  // World position 0.5 lies three quarters across, and a quad of scale 1 covers half the width.
  camera->SetOrthographicSize(1.0f);
  camera->SetDepth(depth);
  camera->SetClearFlags(CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(background);
  return camera;
}

// The layer pairs with a camera's culling mask: a camera sees the quad when bit 1 << layer is set.
// The returned renderer belongs to the world.
MeshRenderer* addQuad(World& world, const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                      glm::vec3 position, float scale, int layer = 0) {
  auto* go = world.CreateGameObject(name);
  go->SetLayer(layer);
  go->transform()->SetPosition(position);
  go->transform()->SetLocalScale(glm::vec3(scale));
  go->AddComponent<MeshFilter>()->SetSharedMesh(std::move(mesh));
  auto* r = go->AddComponent<MeshRenderer>();
  r->SetSharedMaterial(std::move(material));
  return r;
}

class GlBackendTest : public GlFixture {};

// Shared by the desktop and ES tests, so both draw the same scene and are held to the same golden
// image.
void drawTexturedQuad(World& world) {
  orthoCamera(world, "camera", 0, {0.1f, 0.1f, 0.1f, 1});
  auto material = std::make_shared<Material>(Shader::Find("Unlit/Texture"));
  material->SetMainTexture(checker());
  addQuad(world, "quad", quadMesh(), material, {0, 0, 0}, 1.5f);
  world.Step(0.02f);
}

TEST_F(GlBackendTest, TexturedQuad) {
  World world;
  drawTexturedQuad(world);
  EXPECT_TRUE(MatchesGolden("textured_quad"));
  // The texture's bottom-left texel is drawn at the quad's bottom-left.
  auto pixels = Screen();
  // The quad is 1.5 of the view's 2 units wide, so it begins one eighth in, and each of its four
  // texels covers three sixteenths of the screen. For a side of 128 the first texel spans pixels
  // 16 to 40, which contains 20.
  EXPECT_EQ(pixels[static_cast<size_t>(20) * kSize + 20], Color32(255, 0, 0, 255));
}

TEST_F(GlBackendTest, TheSameQuadOnOpenGlEs) {
  // The fixture has already installed its default backend, which has to go before another flavour
  // takes its place.
  TearDown();
  Install(GlFlavour::Es30);
  World world;
  drawTexturedQuad(world);
  EXPECT_TRUE(MatchesGolden("textured_quad"));
}

TEST_F(GlBackendTest, BlendingByAlphaAndAdditive) {
  World world;
  orthoCamera(world, "camera", 0, {0, 0, 0, 1});
  auto opaque = std::make_shared<Material>(Shader::Find("Unlit/Texture"));
  opaque->SetMainTexture(solid(Color32(230, 25, 25, 255)));
  auto sprite = Shader::Find("Custom/SpriteTransparent");
  auto half = std::make_shared<Material>(sprite);
  half->SetColor({0.2f, 0.4f, 1.0f, 0.5f});
  auto additive = std::make_shared<Shader>("Test/Additive", Shader::kTransparentQueue);
  additive->SetStates({BlendMode::Additive, DepthTest::LessEqual, false, CullMode::Off});
  // The source declares neither fragColor nor v_color; both have to come from what the backend
  // adds around it.
  additive->SetSource("fragment", "uniform vec4 _Color;\nvoid main() { fragColor = v_color * _Color; }\n");
  auto glow = std::make_shared<Material>(additive);
  glow->SetColor({0.0f, 0.6f, 0.0f, 1.0f});
  addQuad(world, "red", quadMesh(), opaque, {-0.3f, 0.2f, 0}, 1.0f);
  // Transparent queues draw after opaque ones whatever the order they were made in.
  auto* blue = addQuad(world, "blue", quadMesh(), half, {0.2f, 0.2f, 0}, 1.0f);
  // All three quads share z = 0, so depth does not order them. The sorting orders put blue before
  // green within the transparent queue.
  blue->SetSortingOrder(1);
  addQuad(world, "green", quadMesh(), glow, {0.0f, -0.3f, 0}, 1.0f)->SetSortingOrder(2);
  world.Step(0.02f);
  EXPECT_TRUE(MatchesGolden("blending"));
  auto pixels = Screen();
  // Red under half-strength blue.
  Color32 mixed = pixels[static_cast<size_t>(90) * kSize + 60];
  // Half of each layer: red is 115 + 25.5 = 140.5 and blue is 12.5 + 127.5 = 140. The tolerance of
  // 2 absorbs rounding. The sampled point lies above the green quad, whose top edge is at 0.2.
  EXPECT_NEAR(mixed.r, 230 * 0.5 + 0.2 * 0.5 * 255, 2);
  EXPECT_NEAR(mixed.b, 25 * 0.5 + 1.0 * 0.5 * 255, 2);
}

TEST_F(GlBackendTest, TwoCamerasInDepthOrderWithAViewportAndCullingMasks) {
  World world;
  // Made first but deeper: draws last, on top, in the top-right quarter only.
  Camera* inset = orthoCamera(world, "inset", 1, {0.2f, 0.2f, 0.5f, 1});
  // The rectangle is given in fractions of the screen: x, y, width, height.
  inset->SetRect({0.5f, 0.5f, 0.5f, 0.5f});
  // Both quads lie at the origin, so the masks alone decide which camera shows which.
  inset->SetCullingMask(1 << 3);
  Camera* main = orthoCamera(world, "main", 0, {0.15f, 0.15f, 0.15f, 1});
  main->SetCullingMask(1 << 0);
  auto material = std::make_shared<Material>(Shader::Find("Custom/SpriteTransparent"));
  addQuad(world, "seenByMain", quadMesh({1, 0.5f, 0, 1}), material, {0, 0, 0}, 1.2f, 0);
  addQuad(world, "seenByInset", quadMesh({0.2f, 1, 0.3f, 1}), material, {0, 0, 0}, 0.8f, 3);
  world.Step(0.02f);
  EXPECT_TRUE(MatchesGolden("two_cameras"));
  auto pixels = Screen();
  // 127 comes from the truncated vertex colour, whereas the 128 below comes from a clear colour
  // that GL rounds.
  EXPECT_EQ(pixels[static_cast<size_t>(40) * kSize + 40], Color32(255, 127, 0, 255));  // main's quad
  EXPECT_EQ(pixels[static_cast<size_t>(124) * kSize + 124].b, 128);                    // inset's clear
  // The origin falls in the middle of the inset's viewport, three quarters across the whole
  // screen.
  EXPECT_EQ(pixels[static_cast<size_t>(96) * kSize + 96], Color32(51, 255, 76, 255));  // inset's quad
}

TEST_F(GlBackendTest, NothingIsUploadedWhenNothingChangedAndGoneObjectsAreReleased) {
  World world;
  orthoCamera(world, "camera", 0, {0, 0, 0, 1});
  auto material = std::make_shared<Material>(Shader::Find("Unlit/Texture"));
  auto texture = checker();
  material->SetMainTexture(texture);
  auto mesh = quadMesh();
  auto* renderer = addQuad(world, "quad", mesh, material, {0, 0, 0}, 1.0f);
  world.Step(0.02f);
  EXPECT_EQ(backend_->counters().meshUploads, 1);
  EXPECT_EQ(backend_->counters().textureUploads, 1);
  // Starts a fresh count, so the next checks cover only the two unchanged frames.
  backend_->ResetCounters();
  world.Step(0.02f);
  world.Step(0.02f);
  EXPECT_EQ(backend_->counters().meshUploads, 0);
  EXPECT_EQ(backend_->counters().textureUploads, 0);
  // Unchanged data is still drawn: one quad in each of two frames.
  EXPECT_EQ(backend_->counters().drawCalls, 2);

  // A change is uploaded once.
  texture->SetPixel(1, 1, Color32(0, 0, 0, 255));
  texture->Apply();
  // Only the texture coordinates change here, yet that counts as a mesh upload.
  mesh->SetUV({{0, 0}, {0, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}});
  world.Step(0.02f);
  // The second frame has nothing new to send, so the counts must stay at one.
  world.Step(0.02f);
  EXPECT_EQ(backend_->counters().meshUploads, 1);
  EXPECT_EQ(backend_->counters().textureUploads, 1);

  // Taken while the mesh and the texture are both still on the GPU.
  size_t before = backend_->residentCount();
  // Every owner has to let go before the copies can be released: the quad's components, the
  // material and the two local pointers. The renderer pointer must not be used after this.
  world.DestroyImmediate(renderer->gameObject());
  material->SetMainTexture(nullptr);
  texture.reset();
  mesh.reset();
  // Components go at the end of the frame, so their GPU copies go with the next frame's end.
  world.Step(0.02f);
  world.Step(0.02f);
  // Two fewer: the mesh and its texture.
  EXPECT_EQ(backend_->residentCount(), before - 2);
}

TEST_F(GlBackendTest, AMeshWhosePositionsAloneChangedSendsOnlyThem) {
  World world;
  orthoCamera(world, "camera", 0, {0, 0, 0, 1});
  auto material = std::make_shared<Material>(Shader::Find("Unlit/Texture"));
  material->SetMainTexture(solid(Color32(255, 127, 0, 255)));
  auto mesh = quadMesh();
  addQuad(world, "quad", mesh, material, {0, 0, 0}, 0.5f);
  world.Step(0.02f);
  // The first frame had to send the whole mesh; from here on only the changes are counted.
  backend_->ResetCounters();
  auto moved = mesh->vertices();
  for (auto& v : moved) v.x += 1;  // half a screen to the right, at scale 0.5
  // Replaces the positions alone, so 4 * 12 = 48 bytes go up and the texture coordinates and
  // colours are not sent again.
  mesh->SetVertices(moved);
  world.Step(0.02f);
  EXPECT_EQ(backend_->counters().meshUploads, 1);
  EXPECT_EQ(backend_->counters().meshBytesUploaded, static_cast<long long>(4 * sizeof(glm::vec3)));
  auto pixels = Screen();
  // At scale 0.5 a shift of 1 in the mesh is 0.5 in the world, a quarter of the 2-unit view, so
  // the centre moves from kSize / 2 to kSize * 3 / 4.
  EXPECT_EQ(pixels[static_cast<size_t>(kSize / 2) * kSize + kSize * 3 / 4], Color32(255, 127, 0, 255));  // moved there
  EXPECT_EQ(pixels[static_cast<size_t>(kSize / 2) * kSize + kSize / 2], Color32(0, 0, 0, 255));         // gone from here
  // A new triangle list goes up alone too.
  backend_->ResetCounters();
  // The same two triangles wound the other way: 6 indices of 4 bytes, 24 bytes in all.
  EXPECT_TRUE(mesh->SetTriangles({0, 2, 1, 0, 3, 2}));
  world.Step(0.02f);
  EXPECT_EQ(backend_->counters().meshBytesUploaded, static_cast<long long>(6 * sizeof(uint32_t)));
}

TEST_F(GlBackendTest, RenderTexturesFromThePoolAndReadPixels) {
  World world;
  auto target = RenderTexture::GetTemporary(32, 16, 24);
  Camera* camera = orthoCamera(world, "camera", 0, {0, 0.5f, 1, 1});
  camera->SetTargetTexture(target);
  // The scene is empty, so the target holds nothing but the camera's clear colour.
  world.Step(0.02f);
  auto pixels = backend_->ReadPixels(target.get(), 0, 0, 32, 16);
  ASSERT_EQ(pixels.size(), 32u * 16u);
  EXPECT_EQ(pixels[0], Color32(0, 128, 255, 255));
  // Outside the target reads as transparent black.
  auto edge = backend_->ReadPixels(target.get(), 30, 0, 4, 1);
  EXPECT_EQ(edge[1], Color32(0, 128, 255, 255));
  EXPECT_EQ(edge[2], Color32(0, 0, 0, 0));

  // The texture is then drawn on the screen like any other.
  camera->SetTargetTexture(nullptr);
  camera->SetBackgroundColor({0, 0, 0, 1});
  auto material = std::make_shared<Material>(Shader::Find("Unlit/Texture"));
  material->SetMainTexture(target);
  // Scale 2 fills the whole view.
  addQuad(world, "quad", quadMesh(), material, {0, 0, 0}, 2.0f);
  world.Step(0.02f);
  EXPECT_EQ(Screen()[static_cast<size_t>(64) * kSize + 64], Color32(0, 128, 255, 255));
  // Goes back to the pool only after the last frame that draws it.
  RenderTexture::ReleaseTemporary(target);
}

// A listener that paints the whole target in its pre-render call and has an image effect.
class UnderlayListener : public Behaviour, public CameraListener {
 public:
  // Must be set before the first frame, because OnPreRender uses it on every call.
  std::shared_ptr<Texture2D> paint;
  int effects = 0;
  void OnPreRender(Camera& camera) override { Graphics::Blit(paint.get(), camera.targetTexture().get()); }
  // Only copies, so the picture is unchanged and the effects count shows whether the call was
  // made.
  bool OnRenderImage(Camera&, RenderTexture* source, RenderTexture* destination) override {
    ++effects;
    Graphics::Blit(source, destination);
    return true;
  }
};

TEST_F(GlBackendTest, WhatAListenerDrawsBeforeTheCameraStaysUnderItsDrawing) {
  World world;
  Camera* camera = orthoCamera(world, "camera", 0, {0, 0, 0, 1});
  // Clearing depth alone keeps the colours already there; a solid colour clear would wipe out what
  // the listener painted.
  camera->SetClearFlags(CameraClearFlags::Depth);
  auto* listener = camera->gameObject()->AddComponent<UnderlayListener>();
  listener->paint = Texture2D::Create(1, 1);
  listener->paint->SetPixel(0, 0, Color32(200, 30, 30, 255));
  listener->paint->Apply();
  auto material = std::make_shared<Material>(Shader::Find("Custom/SpriteTransparent"));
  addQuad(world, "quad", quadMesh({0, 0, 1, 1}), material, {0, 0, 0}, 1.0f);
  world.Step(0.02f);
  EXPECT_EQ(listener->effects, 1);
  auto pixels = Screen();
  // The quad covers the middle half of the screen, so a pixel near the corner shows only the
  // listener's paint.
  EXPECT_EQ(pixels[static_cast<size_t>(5) * kSize + 5], Color32(200, 30, 30, 255));  // the underlay
  EXPECT_EQ(pixels[static_cast<size_t>(64) * kSize + 64], Color32(0, 0, 255, 255));  // the camera's quad
}

TEST_F(GlBackendTest, ABrokenShaderDrawsWithTheBuiltInProgram) {
  World world;
  orthoCamera(world, "camera", 0, {0, 0, 0, 1});
  auto broken = std::make_shared<Shader>("Test/Broken", Shader::kTransparentQueue);
  // Not valid GLSL, so compiling it must fail.
  broken->SetSource("fragment", "void main() { this is not glsl }");
  addQuad(world, "quad", quadMesh({0, 1, 0, 1}), std::make_shared<Material>(broken), {0, 0, 0}, 1.0f);
  world.Step(0.02f);
  // The quad is still drawn, and in its vertex colour, so the replacement program honours vertex
  // colours.
  EXPECT_EQ(Screen()[static_cast<size_t>(64) * kSize + 64], Color32(0, 255, 0, 255));
}

}  // namespace

TEST_F(GlBackendTest, AMaterialsBlendFactorsDecideHowItMeetsWhatIsDrawn) {
  World world;
  orthoCamera(world, "camera", 0, {0.5f, 0.5f, 0.5f, 1});
  auto white = solid(Color32(255, 255, 255, 255));
  auto red = solid(Color32(255, 0, 0, 255));
  // A sprite shader blends by alpha, but (one, zero) makes it write its colour as it is.
  auto opaqueSprite = std::make_shared<Material>(Shader::Find("Custom/SpriteTransparent"));
  opaqueSprite->SetColor({0, 0, 1, 0.5f});
  opaqueSprite->SetInt("_SrcBlend", 1);
  opaqueSprite->SetInt("_DstBlend", 0);
  // An opaque shader faded the way a tint with alpha below 1 asks: (source alpha, one minus it).
  auto faded = std::make_shared<Material>(Shader::Find("Unlit/Texture"));
  faded->SetMainTexture(red);
  faded->SetColor({1, 1, 1, 0.5f});
  faded->SetInt("_SrcBlend", 5);
  faded->SetInt("_DstBlend", 10);
  // Any other pair of factors: (destination colour, zero) multiplies.
  auto multiply = std::make_shared<Material>(Shader::Find("Unlit/Texture"));
  multiply->SetMainTexture(white);
  multiply->SetColor({1, 0.5f, 0, 1});
  multiply->SetInt("_SrcBlend", 2);
  multiply->SetInt("_DstBlend", 0);
  // The three quads are 0.8 wide and centred so that none overlaps another; each one meets only
  // the grey background.
  addQuad(world, "opaqueSprite", quadMesh(), opaqueSprite, {-0.5f, 0.5f, 0}, 0.8f);
  addQuad(world, "faded", quadMesh(), faded, {0.5f, 0.5f, 0}, 0.8f);
  addQuad(world, "multiply", quadMesh(), multiply, {0, -0.5f, 0}, 0.8f);
  world.Step(0.02f);
  auto pixels = Screen();
  auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * kSize + x]; };
  // With (one, zero) the alpha is written as well: 0.5 becomes 128, and no grey shows through.
  EXPECT_EQ(at(32, 96), Color32(0, 0, 255, 128));
  const Color32 mixed = at(96, 96);
  // Red over grey 128 at half strength: 127.5 + 64 = 191.5 for red, while green keeps only the
  // background's half, 64.
  EXPECT_NEAR(mixed.r, 0.5 * 255 + 0.5 * 128, 2);
  EXPECT_NEAR(mixed.g, 0.5 * 128, 2);
  // Each channel is multiplied by the grey behind it: 1 * 128, 0.5 * 128 = 64 and 0 * 128.
  const Color32 product = at(64, 32);
  EXPECT_NEAR(product.r, 128, 2);
  EXPECT_NEAR(product.g, 64, 2);
  EXPECT_NEAR(product.b, 0, 2);
}

TEST_F(GlBackendTest, TheOpaqueTextureShaderIsTintedByVertexColours) {
  World world;
  orthoCamera(world, "camera", 0, {0, 0, 0, 1});
  auto material = std::make_shared<Material>(Shader::Find("Unlit/Texture"));
  material->SetMainTexture(solid(Color32(255, 255, 255, 255)));
  addQuad(world, "quad", quadMesh({1, 0.5f, 0.25f, 1}), material, {0, 0, 0}, 1.0f);
  world.Step(0.02f);
  const Color32 tinted = Screen()[static_cast<size_t>(64) * kSize + 64];
  // The texture is white, so the result is the vertex colour itself: 0.5 truncates to 127 and 0.25
  // * 255 = 63.75 to 63.
  EXPECT_EQ(tinted.r, 255);
  EXPECT_NEAR(tinted.g, 127, 1);
  EXPECT_NEAR(tinted.b, 63, 1);
}

// An image effect that hands the camera's image on unchanged.
class PassThroughEffect : public Behaviour, public CameraListener {
 public:
  bool OnRenderImage(Camera&, RenderTexture* source, RenderTexture* destination) override {
    Graphics::Blit(source, destination);
    return true;
  }
};

TEST_F(GlBackendTest, ACameraWithAnImageEffectAndAViewportCopiesOnlyIntoItsViewport) {
  World world;
  Camera* main = orthoCamera(world, "main", 0, {0.8f, 0.1f, 0.1f, 1});
  main->SetCullingMask(1 << 0);
  // Green over the top-right quarter of the screen, under the inset.
  auto material = std::make_shared<Material>(Shader::Find("Custom/SpriteTransparent"));
  addQuad(world, "topRight", quadMesh({0, 1, 0, 1}), material, {0.5f, 0.5f, 0}, 1.0f, 0);
  // Blue over the inset's left half, seen by the inset only.
  addQuad(world, "insetLeft", quadMesh({0, 0, 1, 1}), material, {-0.5f, 0, 0}, 1.0f, 3);
  Camera* inset = orthoCamera(world, "inset", 1, {0, 0, 0, 1});
  inset->SetRect({0.5f, 0.5f, 0.5f, 0.5f});
  inset->SetCullingMask(1 << 3);
  // Clears no colour, so what the main camera drew under the inset has to remain visible.
  inset->SetClearFlags(CameraClearFlags::Depth);
  inset->gameObject()->AddComponent<PassThroughEffect>();
  world.Step(0.02f);
  auto pixels = Screen();
  auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * kSize + x]; };
  // The clear colour in bytes: 0.8 * 255 = 204, and 0.1 * 255 = 25.5 rounds to 26.
  EXPECT_EQ(at(10, 10), Color32(204, 26, 26, 255));  // outside the inset: the main camera's clear
  EXPECT_EQ(at(10, 118), Color32(204, 26, 26, 255));
  EXPECT_EQ(at(118, 10), Color32(204, 26, 26, 255));
  // Inside: what lay there before the inset drew (its own part of the screen, not all of it
  // scaled down), then the inset's quad.
  EXPECT_EQ(at(120, 120), Color32(0, 255, 0, 255));
  // For a side of 128 the inset starts at 64, so (72, 96) is x = -0.75, y = 0 in its own view, on
  // the blue quad. At (120, 72) its view is at x = 0.75, y = -0.75, clear of blue. The main
  // picture is green there, but a whole screen scaled down into the inset would show the red clear
  // colour.
  EXPECT_EQ(at(72, 96), Color32(0, 0, 255, 255));
  EXPECT_EQ(at(120, 72), Color32(0, 255, 0, 255));
}
