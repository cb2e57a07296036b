#pragma once
// A small scene for the tracer's tests: owned objects and lights in their tables, one material
// per object, a render job whose accelerator tests every object (the accelerators have tests of
// their own), and a camera looking along +z whose pixels can be found for world points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "materials/CShadeRecord.h"
#include "math/C3dMatrix.h"
#include "math/CRay.h"
#include "objects/C3dPlane.h"
#include "objects/C3dSphere.h"
#include "objects/C3dSphereLight.h"
#include "objects/C3dSunLight.h"
#include "quorl/CImage.h"
#include "render/CCameraProjection.h"
#include "render/CRayAccelerator.h"
#include "render/CRayTracer.h"
#include "render/CRenderContext.h"
#include "render/CRenderJob.h"
#include "render/CRenderSettings.h"
#include "render/RenderTestScene.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dLight.h"
#include "scene/C3dObject.h"
#include "scene/CObjectTable.h"

namespace tracer_test {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Tests every object for every ray: the reference the accelerators are measured against.
class BruteForceAccelerator : public CRayAccelerator {
 public:
  BruteForceAccelerator() { valid_ = 1; }
  bool Insert(C3dObject* object) override {
    objects_.push_back(object);
    return true;
  }
  bool Clear() override {
    objects_.clear();
    return true;
  }
  bool Build() override { return true; }
  bool Reserve(uint32_t count) override {
    objects_.reserve(count);
    return true;
  }
  bool Trace(CRay& ray) override {
    bool hit = false;
    for (C3dObject* object : objects_) hit = TestObject(*object, ray) || hit;
    return hit;
  }

 private:
  std::vector<C3dObject*> objects_;
};

inline void MoveTo(C3dObject& object, const C3dVector& p) {
  C3dMatrix m;
  m.SetIdentity();
  m.Translate(p.x, p.y, p.z);
  object.Transform().SetLocalMatrix(m);
  object.Transform().UpdateParams();
  object.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
}

// A material with the given diffuse colour and nothing else: no ambient, no specular.
inline C3dBaseMaterial* Matte(float r, float g, float b) {
  C3dBaseMaterial* m = C3dBaseMaterial::Create();
  EXPECT_NE(m, nullptr);
  m->ColorChannel(0).value[0] = r;
  m->ColorChannel(0).value[1] = g;
  m->ColorChannel(0).value[2] = b;
  m->ValueChannel(0).value = 1.0f;  // diffuse
  m->ValueChannel(1).value = 0.0f;  // ambient
  m->ValueChannel(2).value = 0.0f;  // specular
  return m;
}

class TracerScene {
 public:
  explicit TracerScene(uint32_t options = CRenderSettings::kDefaultOptions, int32_t maximumDepth = 6)
      : settings(options), job(SamplingPlan{}, maximumDepth, 0) {
    settings.skyValue2 = 0.0;  // fully dark shadows
    job.settings = &settings;
    job.objects = &objects;
    job.lights = &lights;
    job.projection = &projection;
    job.SwapAccelerator(&accelerator);
    // The film: 4 x 3 units at z = -5, the eye 4 units behind it.
    projection.matrix.SetIdentity();
    projection.matrix.m[3][1] = 1.0;
    projection.matrix.m[3][2] = -5.0;
    projection.focalDistance = 4.0;
    projection.filmWidth = 4.0f;
    projection.filmHeight = 3.0f;
  }
  ~TracerScene() {
    for (size_t i = owned.size(); i-- > 0;) owned[i].reset();
  }

  C3dObject* Add(C3dObject* object, C3dBaseMaterial* material) {
    EXPECT_NE(object, nullptr);
    owned.emplace_back(object);
    if (material) object->SetMaterial(material);
    EXPECT_TRUE(objects.Append(object, 1));
    return object;
  }
  C3dObject* AddSphere(const C3dVector& centre, double radius, C3dBaseMaterial* material) {
    const C3dVector r(radius, radius, radius);
    C3dObject* sphere = Add(C3dSphere::Create(), material);
    PlaceObject(*sphere, centre - r, centre + r, 2.0);
    return sphere;
  }
  // The plane y = height, facing up.
  C3dObject* AddPlane(double height, C3dBaseMaterial* material) {
    C3dObject* plane = Add(C3dPlane::Create(), material);
    MoveTo(*plane, C3dVector(0.0, height, 0.0));
    return plane;
  }
  // A sun shining from the direction towards it, white, intensity 1, never falling off.
  C3dSunLight* AddSun(const C3dVector& towards) {
    auto* sun = static_cast<C3dSunLight*>(C3dSunLight::Create());
    EXPECT_NE(sun, nullptr);
    owned.emplace_back(sun);
    const C3dVector unit = towards / std::sqrt(Dot(towards, towards));
    sun->SetSunVector(unit);
    sun->SetDerivedLight(unit, CRGBColor(1.0f, 1.0f, 1.0f), 1.0);
    sun->SetRenderFlags(C3dLight::kRenderIsLight | C3dLight::kRenderNoFalloff, true);
    EXPECT_TRUE(lights.Append(sun, 1));
    return sun;
  }
  // A point light of the given intensity; render flags beyond "on" as asked.
  C3dLight* AddPointLight(const C3dVector& at, double intensity, uint32_t flags) {
    auto* light = static_cast<C3dLight*>(C3dSphereLight::Create());
    EXPECT_NE(light, nullptr);
    owned.emplace_back(light);
    light->SetColor(CRGBColor(1.0f, 1.0f, 1.0f));
    light->SetIntensity(intensity);
    light->SetRadius(0.0);
    light->SetRenderFlags(C3dLight::kRenderIsLight | flags, true);
    MoveTo(*light, at);
    EXPECT_TRUE(lights.Append(light, 1));
    return light;
  }

  // Readies the job as an owner does before a render; the camera matrix is the job's (the
  // identity when none is given), the film stays where the constructor put it.
  void Prepare(const C3dMatrix* cameraMatrix = nullptr) {
    C3dMatrix camera;
    camera.SetIdentity();
    job.SetCameraMatrix(cameraMatrix ? *cameraMatrix : camera);
    ASSERT_TRUE(job.ComputeSceneBounds(true));
    ASSERT_TRUE(job.BuildAccelerator());
    ASSERT_EQ(job.PrepareMaterials(), 0);
    ASSERT_TRUE(job.ResetRayTree());
    // The enclosing lists are the program's: gathered anew for this scene's eye.
    ASSERT_TRUE(CRenderJob::CollectEnclosingObjects(job, Eye()));
    job.stats.Reset();
  }

  C3dVector Eye() const {
    C3dVector corner, eye;
    job.GetViewOrigin(corner, eye);
    return eye;
  }

  // The pixel of a picture of the given size that sees the world point.
  void PixelOf(const C3dVector& p, int32_t width, int32_t height, int32_t& x, int32_t& y) const {
    const C3dVector eye = Eye();
    const C3dVector d = p - eye;
    const double t = projection.focalDistance / d.z;
    const double a = eye.x + d.x * t - projection.matrix.m[3][0];
    const double b = eye.y + d.y * t - projection.matrix.m[3][1];
    x = int32_t(std::floor((a / projection.filmWidth + 0.5) * width));
    y = int32_t(std::floor((0.5 - b / projection.filmHeight) * height));
  }

  // Every pixel shaded with the job's sampling, as 0x00RRGGBB.
  void Render(CImage& picture) {
    Prepare();
    C3dVector eye = Eye();
    const int32_t w = picture.Width(), h = picture.Height();
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        float c[3];
        job.ShadePixel(c, eye, w, h, x, y, job.SamplesPerPixel());
        picture.SetPixel(x, y, (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | uint32_t(c[2]));
      }
  }

  // A camera ray through a world point, traced; the ray is returned for its fields.
  CRay TraceTowards(const C3dVector& p) {
    const C3dVector eye = Eye();
    return TraceFrom(eye, p - eye);
  }

  // An eye ray from any point along a direction (made unit length), traced.
  CRay TraceFrom(const C3dVector& origin, C3dVector d) {
    d = d / std::sqrt(Dot(d, d));
    CRay ray(nullptr, origin, d, CRGBColor(1, 1, 1), CRGBColor(1, 1, 1), 0.0, kInf, nullptr, nullptr, -1);
    ray.job = &job;
    ray.context = &job.MainContext();
    ray.stats = &job.stats;
    ray.treeNode = &job.MainContext().rayTree;
    CRayTracer::SetEnclosingObjects(job, ray);
    CRayTracer::Trace(ray);
    return ray;
  }

  CRenderSettings settings;
  CCameraProjection projection;
  CObjectTable objects;
  CObjectTable lights;
  BruteForceAccelerator accelerator;
  CRenderJob job;
  std::vector<std::unique_ptr<C3dObject>> owned;
};

inline int32_t Red(uint32_t pixel) { return int32_t((pixel >> 16) & 0xFF); }
inline int32_t Green(uint32_t pixel) { return int32_t((pixel >> 8) & 0xFF); }
inline int32_t Blue(uint32_t pixel) { return int32_t(pixel & 0xFF); }

}  // namespace tracer_test
