#pragma once
// The preview pictures of the shipped presets, made the way the preset dialogs make them when the
// user adds a preset: materials on the preset library's preview scene (the sphere on the neutral
// ground under the scene's own sky and sun), objects shown in that scene where they stand, skies
// in the sky presets dialog's scene, textures by the library's texture preview. Every frame is
// rendered in one call with its rows shared among the render workers; the pictures are opaque.
#include <cstdint>
#include <memory>
#include <vector>

#include "quorl/CImage.h"
#include "render/preview/CPreviewScene.h"

class C3dBaseMaterial;
class C3dBaseSky;
class C3dObject;
class C3dSunLight;
class C3dTexture;

class CShippedPreviews {
 public:
  // The sides of the dialogs' "preview image" elements, which the stored previews take.
  static constexpr int32_t kLibrarySide = 112;
  static constexpr int32_t kSkyWidth = 184;
  static constexpr int32_t kSkyHeight = 138;

  explicit CShippedPreviews(uint32_t workers);
  ~CShippedPreviews();
  CShippedPreviews(const CShippedPreviews&) = delete;
  CShippedPreviews& operator=(const CShippedPreviews&) = delete;

  // Builds the three scenes: 0 or the first error.
  int32_t Build();

  int32_t RenderMaterial(C3dBaseMaterial& material, CImage& out);
  int32_t RenderObject(C3dObject& object, CImage& out);
  // The scene's own sky and sun take the sky's settings and the sun's first.
  int32_t RenderSky(const C3dBaseSky& sky, const C3dSunLight& sun, CImage& out);
  // Each texture's preview, several side by side (one texture per worker).
  int32_t RenderTextures(const std::vector<C3dTexture*>& textures, std::vector<CImage>& out);

  // The sky presets dialog's own sky and sun: what a sky preset is written from.
  C3dBaseSky* PreviewSky() const { return sky_.get(); }
  C3dSunLight* PreviewSun() const { return skyScene_.Sun(); }

 private:
  int32_t RenderFrame(CPreviewScene& scene, CImage& out);

  uint32_t workers_;
  CPreviewScene materialScene_;
  CPreviewScene objectScene_;
  CPreviewScene skyScene_;
  std::unique_ptr<C3dBaseSky> sky_;
  C3dBaseMaterial* skyMaterial_ = nullptr;  // one use held
};
