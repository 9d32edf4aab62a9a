/*
 * Checks textures, shaders, materials, meshes, pooled render textures and cameras. The tests that
 * draw install a new NullRenderBackend, build a World with cameras and quads, step it once and
 * then read the backend's counters, a journal of callbacks or the target's pixels. Textures count
 * rows from the bottom while image files store the top row first, so the image tests compare both
 * views. The backend, shader globals, temporary pool, screen size and active target are
 * process-wide state, so tests set up or clear what they depend on.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraListener.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {

// Installs a new backend and returns a reference to it. Graphics takes ownership, so the reference
// is good only until the backend is replaced. Starting with new counters is what lets the tests
// expect exact totals.
NullRenderBackend& freshBackend() {
  auto backend = std::make_unique<NullRenderBackend>();
  auto* raw = backend.get();
  Graphics::SetBackend(std::move(backend));
  return *raw;
}

std::shared_ptr<Mesh> quad() {
  auto mesh = std::make_shared<Mesh>("quad");
  mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  // Two triangles share the edge between vertices 1 and 2 and have the same winding, so both face
  // the same way.
  EXPECT_TRUE(mesh->SetTriangles({0, 2, 1, 2, 3, 1}));
  return mesh;
}

// Adds an object with both components that drawing needs. Each call makes its own mesh, while the
// material may be shared between objects.
GameObject* addQuad(World& world, const std::string& name, std::shared_ptr<Material> material, int layer = 0) {
  GameObject* go = world.CreateGameObject(name);
  go->SetLayer(layer);
  go->AddComponent<MeshFilter>()->SetSharedMesh(quad());
  go->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(material));
  return go;
}

}  // namespace

TEST(Texture2DTest, PngRoundTripKeepsPixelsAndRowOrder) {
  auto texture = Texture2D::Create(3, 2, "t");
  ASSERT_TRUE(texture);
  texture->SetPixel(0, 0, Color32(255, 0, 0, 255));   // bottom left
  texture->SetPixel(2, 1, Color32(0, 0, 255, 128));   // top right
  auto png = texture->EncodeToPNG();
  ASSERT_FALSE(png.empty());

  // Files store the top row first.
  png_image image{};
  // libpng's simplified interface refuses an image whose version is not set, and expects the other
  // fields to be zeroed.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  // Set after the header is read and before the size is computed: it asks libpng to convert to
  // 8-bit RGBA, here 3 * 2 * 4 = 24 bytes.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> raw(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, raw.data(), 0, nullptr));
  // The index is (row * width + column) * 4 + channel, so this reads byte 10 and the next line
  // reads byte 12.
  EXPECT_EQ(raw[(0 * 3 + 2) * 4 + 2], 255);  // top right is blue
  EXPECT_EQ(raw[(1 * 3 + 0) * 4 + 0], 255);  // bottom left is red

  auto back = Texture2D::Decode(png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetPixels32(), texture->GetPixels32());
}

TEST(Texture2DTest, JpegEncodesAndBadBytesFailClearly) {
  auto texture = Texture2D::Create(16, 8);
  auto jpg = texture->EncodeToJPG();
  ASSERT_GT(jpg.size(), 2u);
  // FF D8 is the start-of-image marker of a JPEG. The format is lossy, so only the size is
  // compared after decoding, not the pixels.
  EXPECT_EQ(jpg[0], 0xFF);
  EXPECT_EQ(jpg[1], 0xD8);
  auto back = Texture2D::Decode(jpg);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 16);

  std::string error;
  std::vector<uint8_t> junk{'n', 'o', 't', ' ', 'p', 'n', 'g'};
  EXPECT_FALSE(Texture2D::Decode(junk, "x", &error));
  EXPECT_FALSE(error.empty());
  // A side of zero and a side one above the limit both give no texture.
  EXPECT_FALSE(Texture2D::Create(0, 4));
  EXPECT_FALSE(Texture2D::Create(Texture2D::kMaxSize + 1, 4));
}

namespace {

// A PNG of `format` written by libpng itself (grey, 16-bit, ...), top row first.
std::vector<uint8_t> WritePng(uint32_t width, uint32_t height, uint32_t format, const void* pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  png_alloc_size_t size = 0;
  // The first call only measures. This libpng macro takes the address of image and size itself,
  // which is why they are passed without an ampersand. A row stride of 0 means tightly packed
  // rows.
  if (!png_image_write_get_memory_size(image, size, 0, pixels, 0, nullptr)) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, nullptr)) return {};
  // The write stores the number of bytes really used in size, so the buffer is cut to it.
  out.resize(size);
  return out;
}

// Overwrites four bytes, highest first, as PNG stores its integers: 0x01020304 becomes 1, 2, 3, 4.
// The vector must already reach at least at + 4 bytes.
void PutBigEndian(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

}  // namespace

TEST(Texture2DTest, OtherPngFormatsDecodeToRgba) {
  const uint8_t grey[] = {0, 255, 128, 64};  // 2 x 2, top row first
  auto texture = Texture2D::Decode(WritePng(2, 2, PNG_FORMAT_GRAY, grey));
  ASSERT_TRUE(texture);
  // The first grey value belongs to the top row, which is y = 1 in a texture. Grey is copied to
  // the three colour channels and alpha becomes opaque.
  EXPECT_EQ(texture->GetPixel(0, 1), Color32(0, 0, 0, 255));      // top left
  EXPECT_EQ(texture->GetPixel(1, 0), Color32(64, 64, 64, 255));   // bottom right

  const uint16_t wide[] = {65535, 0, 0, 65535};  // one opaque red pixel, 16 bits a channel
  texture = Texture2D::Decode(WritePng(1, 1, PNG_FORMAT_LINEAR_RGB_ALPHA, wide));
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->GetPixel(0, 0), Color32(255, 0, 0, 255));
}

TEST(Texture2DTest, OversizedOrDamagedImagesAreRefusedWithAReason) {
  std::string error;
  // A PNG whose header announces more than the largest texture (its checksum made right again).
  const uint8_t pixel[] = {1, 2, 3, 4};
  auto png = WritePng(1, 1, PNG_FORMAT_RGBA, pixel);
  // The signature takes 8 bytes and the header chunk 4 + 4 + 13 + 4, so 33 bytes must exist before
  // they are patched.
  ASSERT_GT(png.size(), 33u);
  // The width starts at byte 16, after the signature, the chunk length and the chunk type.
  PutBigEndian(png, 16, Texture2D::kMaxSize + 1);
  // The checksum covers the type and the data, 4 + 13 = 17 bytes from byte 12. Without a matching
  // value the decoder could fail on the checksum and the size check would not be reached.
  PutBigEndian(png, 29, static_cast<uint32_t>(crc32(0, png.data() + 12, 17)));
  EXPECT_FALSE(Texture2D::Decode(png, "big", &error));
  EXPECT_EQ(error, "image size out of range");

  // A JPEG whose frame header announces 9000 rows.
  auto jpg = Texture2D::Create(8, 8)->EncodeToJPG();
  // Starts after the two-byte start marker and looks for a baseline (C0) or progressive (C2) frame
  // header. The loop bound keeps the bytes patched below inside the buffer.
  size_t sof = 2;
  while (sof + 9 < jpg.size() && !(jpg[sof] == 0xFF && (jpg[sof + 1] == 0xC0 || jpg[sof + 1] == 0xC2))) ++sof;
  ASSERT_LT(sof + 9, jpg.size());
  // The height follows the marker, the segment length and the precision byte, at offsets 5 and 6.
  // 9000 is split into 35 and 40, as 35 * 256 + 40 = 9000.
  jpg[sof + 5] = 9000 >> 8;
  jpg[sof + 6] = 9000 & 0xFF;
  error.clear();
  EXPECT_FALSE(Texture2D::Decode(jpg, "tall", &error));
  EXPECT_EQ(error, "image size out of range");

  // Cut short: each decoder says what went wrong.
  png = WritePng(1, 1, PNG_FORMAT_RGBA, pixel);
  png.resize(png.size() / 2);
  error.clear();
  EXPECT_FALSE(Texture2D::Decode(png, "cut", &error));
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the decoder's own wording free.
  EXPECT_EQ(error.rfind("bad PNG: ", 0), 0u) << error;
  jpg = Texture2D::Create(8, 8)->EncodeToJPG();
  jpg.resize(40);
  error.clear();
  EXPECT_FALSE(Texture2D::Decode(jpg, "cut", &error));
  EXPECT_EQ(error.rfind("bad JPEG: ", 0), 0u) << error;
}

TEST(ShaderTest, BuiltinsAreFoundByNameAndBundleShadersWhileHeld) {
  for (const char* name : {"Unlit/Texture", "Custom/SpriteTransparent", "Mobile/Diffuse", "Custom/BlurOnce"}) {
    auto shader = Shader::Find(name);
    ASSERT_TRUE(shader) << name;
    EXPECT_EQ(shader->name(), name);
    // Repeated lookups must return the same shader object, not a new one with the same name.
    EXPECT_EQ(Shader::Find(name)->GetInstanceID(), shader->GetInstanceID());
  }
  EXPECT_EQ(Shader::Find("Custom/SpriteTransparent")->renderQueue(), Shader::kTransparentQueue);
  EXPECT_FALSE(Shader::Find("No/Such"));

  auto own = std::make_shared<Shader>("Mobile/Diffuse", 2450);
  Shader::Register(own);
  EXPECT_EQ(Shader::Find("Mobile/Diffuse"), own);  // a registered shader hides the built-in
  // Registering does not keep a shader alive: once its last owner lets go, the name leads to the
  // built-in again.
  own.reset();
  EXPECT_EQ(Shader::Find("Mobile/Diffuse")->renderQueue(), Shader::kGeometryQueue);
}

TEST(ShaderTest, GlobalValuesAndKeywords) {
  auto grab = std::make_shared<RenderTexture>(8, 8);
  Shader::SetGlobalTexture("_GrabTexture", grab);
  Shader::SetGlobalFloat("_FogDensity", 0.25f);
  Shader::SetGlobalVector("_ScanCenter", {1, 2, 3, 4});
  Shader::EnableKeyword("_MOBILEDEPTH_ON");
  EXPECT_EQ(Shader::GetGlobalTexture("_GrabTexture"), grab);
  EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_FogDensity"), 0.25f);
  EXPECT_EQ(Shader::GetGlobalVector("_ScanCenter"), glm::vec4(1, 2, 3, 4));
  EXPECT_TRUE(Shader::IsKeywordEnabled("_MOBILEDEPTH_ON"));
  Shader::DisableKeyword("_MOBILEDEPTH_ON");
  EXPECT_FALSE(Shader::IsKeywordEnabled("_MOBILEDEPTH_ON"));
  EXPECT_FALSE(Shader::GetGlobalTexture("_Nothing"));
  // Globals outlive the test, so the texture is taken out again.
  Shader::SetGlobalTexture("_GrabTexture", nullptr);
}

TEST(MaterialTest, PropertiesDefaultsQueueAndClone) {
  auto material = std::make_shared<Material>(Shader::Find("Custom/BlurOnce"), "blur");
  EXPECT_TRUE(material->HasProperty("_Light"));
  EXPECT_FLOAT_EQ(material->GetFloat("_Light"), 1.0f);  // the shader's default
  material->SetFloat("_Light", 0.6f);
  material->SetInt("_Steps", 3);
  material->SetColor("_LeadColor", glm::vec4(1, 0, 0, 1));
  auto texture = Texture2D::Create(2, 2);
  material->SetMainTexture(texture);
  // Until a queue is set on the material, it reports the one of its shader.
  EXPECT_EQ(material->renderQueue(), Shader::kTransparentQueue);
  material->SetRenderQueue(3002);
  material->EnableKeyword("DISTORT_OFF");

  // The clone gets its own identity and property values but refers to the same texture object. The
  // queue override and the keywords come along too.
  auto copy = material->Clone();
  EXPECT_NE(copy->GetInstanceID(), material->GetInstanceID());
  EXPECT_FLOAT_EQ(copy->GetFloat("_Light"), 0.6f);
  EXPECT_EQ(copy->GetInt("_Steps"), 3);
  EXPECT_EQ(copy->GetColor("_LeadColor"), glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(copy->mainTexture(), texture);
  EXPECT_EQ(copy->renderQueue(), 3002);
  EXPECT_TRUE(copy->IsKeywordEnabled("DISTORT_OFF"));
  // Writing to the copy must not reach the original, which still holds 0.6.
  copy->SetFloat("_Light", 0.1f);
  EXPECT_FLOAT_EQ(material->GetFloat("_Light"), 0.6f);
  EXPECT_FALSE(material->HasProperty("_Nothing"));
  // A colour that was never set reads as white.
  EXPECT_EQ(material->GetColor("_Nothing"), glm::vec4(1));
}

TEST(MeshTest, TrianglesMustIndexVertices) {
  auto mesh = quad();
  EXPECT_EQ(mesh->triangleCount(), 2);
  const auto version = mesh->version();
  // Four vertices allow indices 0 to 3, so 4 is refused; the next list is refused because two
  // indices do not form a triangle.
  EXPECT_FALSE(mesh->SetTriangles({0, 1, 4}));
  EXPECT_FALSE(mesh->SetTriangles({0, 1}));
  // A refused list must not count as a change to the mesh.
  EXPECT_EQ(mesh->version(), version);
  mesh->RecalculateBounds();
  EXPECT_EQ(mesh->boundsSize(), glm::vec3(1, 1, 0));
}

TEST(RenderTextureTest, TemporaryPoolReusesReleasedTextures) {
  // Empties the pool first, so that textures released by earlier tests cannot be handed out here.
  RenderTexture::ReleaseAllTemporary();
  auto a = RenderTexture::GetTemporary(64, 32);
  auto b = RenderTexture::GetTemporary(64, 32);
  EXPECT_NE(a, b);
  RenderTexture::ReleaseTemporary(a);
  auto c = RenderTexture::GetTemporary(64, 32);
  // The size matches the released texture, so the pool hands the same object out again instead of
  // making a third.
  EXPECT_EQ(c, a);
  EXPECT_TRUE(c->wasLost());  // a reused texture's contents are not to be trusted
  auto d = RenderTexture::GetTemporary(32, 32);
  EXPECT_NE(d, a);
  RenderTexture::ReleaseTemporary(b);
  RenderTexture::ReleaseTemporary(c);
  RenderTexture::ReleaseTemporary(d);
  RenderTexture::ReleaseAllTemporary();
  EXPECT_EQ(RenderTexture::pooledCount(), 0u);
}

namespace {
// Records the order of camera callbacks. The journal must be set before the world is stepped,
// because the callbacks use it unchecked. With effect false, OnRenderImage reports that it wrote
// nothing to the destination.
struct Effect : Behaviour, CameraListener {
  std::vector<std::string>* journal = nullptr;
  bool effect = true;
  void OnPreRender(Camera& c) override { journal->push_back("pre:" + c.gameObject()->name()); }
  bool OnRenderImage(Camera&, RenderTexture* src, RenderTexture* dst) override {
    journal->push_back("image");
    if (!effect) return false;
    Graphics::Blit(src, dst);
    return true;
  }
  void OnPostRender(Camera& c) override { journal->push_back("post:" + c.gameObject()->name()); }
};
}  // namespace

TEST(CameraTest, RenderPhaseDrawsEnabledVisibleRenderersInQueueOrder) {
  auto& backend = freshBackend();
  World world;
  GameObject* camGo = world.CreateGameObject("cam");
  auto* camera = camGo->AddComponent<Camera>();
  // Only bit 0 is set, so the camera sees layer 0, the default of addQuad, and not layer 5.
  camera->SetCullingMask(1 << 0);
  auto opaque = std::make_shared<Material>(Shader::Find("Unlit/Texture"));
  auto transparent = std::make_shared<Material>(Shader::Find("Custom/SpriteTransparent"));
  addQuad(world, "t", transparent);
  addQuad(world, "o", opaque);
  GameObject* hidden = addQuad(world, "hidden", opaque, 5);
  GameObject* off = addQuad(world, "off", opaque);
  off->GetComponent<MeshRenderer>()->SetEnabled(false);

  world.Step(1.0 / 30);
  EXPECT_EQ(backend.counters().frames, 1);
  EXPECT_EQ(backend.counters().cameras, 1);
  // Of four quads one is culled by its layer and one is disabled. The other two are drawn with two
  // triangles each, which gives 4 triangles.
  EXPECT_EQ(backend.counters().drawCalls, 2);
  EXPECT_EQ(backend.counters().triangles, 4);
  EXPECT_EQ(backend.counters().drawsByShader.at("Unlit/Texture"), 1);
  EXPECT_FALSE(hidden->GetComponent<MeshRenderer>()->isVisible());

  camera->SetEnabled(false);
  world.Step(1.0 / 30);
  EXPECT_EQ(backend.counters().frames, 1);  // no camera, no render phase
}

TEST(CameraTest, CamerasDrawByDepthWithListenersAndImageEffects) {
  auto& backend = freshBackend();
  std::vector<std::string> journal;
  World world;
  GameObject* front = world.CreateGameObject("front");
  front->AddComponent<Camera>()->SetDepth(5);
  auto* effect = front->AddComponent<Effect>();
  effect->journal = &journal;
  GameObject* back = world.CreateGameObject("back");
  back->SetTag("MainCamera");
  back->AddComponent<Camera>()->SetDepth(-1);
  back->AddComponent<Effect>()->journal = &journal;
  back->GetComponent<Effect>()->effect = false;

  world.Step(0.02);
  // Depth decides, not creation order: back at -1 finishes its whole sequence before front at 5
  // starts. Back's effect is still asked although it declines.
  EXPECT_EQ(journal, (std::vector<std::string>{"pre:back", "image", "post:back", "pre:front", "image", "post:front"}));
  EXPECT_EQ(Camera::main(), back->GetComponent<Camera>());
  // front: its effect's blit and the final copy; back: only the final copy.
  EXPECT_EQ(backend.counters().blits, 3);
}

TEST(CameraTest, ScreenAndWorldPointsRoundTrip) {
  // The centre checked at the end depends on this size: 1080 / 2 = 540 and 1920 / 2 = 960.
  Screen::SetResolution(1080, 1920);
  World world;
  GameObject* go = world.CreateGameObject("cam");
  go->transform()->SetPosition({0, 0, -10});
  auto* camera = go->AddComponent<Camera>();
  const glm::vec3 point(1.5f, -2.0f, 3.0f);
  glm::vec3 screen = camera->WorldToScreenPoint(point);
  // The z of a screen point is the distance in front of the camera: from -10 to 3 is 13.
  // ScreenToWorldPoint needs it to find the same point again.
  EXPECT_NEAR(screen.z, 13.0f, 1e-3);
  glm::vec3 back = camera->ScreenToWorldPoint(screen);
  EXPECT_NEAR(back.x, point.x, 1e-3);
  EXPECT_NEAR(back.y, point.y, 1e-3);
  EXPECT_NEAR(back.z, point.z, 1e-3);
  glm::vec3 centre = camera->WorldToScreenPoint({0, 0, 0});
  EXPECT_NEAR(centre.x, 540, 1e-2);
  EXPECT_NEAR(centre.y, 960, 1e-2);
}

TEST(GraphicsTest, ReadPixelsGivesTheClearColourOfTheNullBackend) {
  freshBackend();
  auto target = std::make_shared<RenderTexture>(4, 4);
  World world;
  auto* camera = world.CreateGameObject("cam")->AddComponent<Camera>();
  camera->SetTargetTexture(target);
  camera->SetClearFlags(CameraClearFlags::SolidColor);
  camera->SetBackgroundColor({0, 1, 0, 1});
  world.Step(0.02);
  // ReadPixels takes its pixels from the active target, so it is set before the read and reset
  // afterwards for later tests.
  RenderTexture::SetActive(target);
  auto texture = Texture2D::Create(4, 4);
  Graphics::ReadPixels(*texture, 0, 0, 4, 4);
  RenderTexture::SetActive(nullptr);
  EXPECT_EQ(texture->GetPixel(3, 3), Color32(0, 255, 0, 255));
}
