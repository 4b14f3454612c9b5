// The chase camera on a car that drives: it keeps the car framed at speed, stays out of walls,
// and cycles its views on the camera key.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/look.h"
#include "platform/core/systems.h"
#include "platform/core/time.h"
#include "platform/vehicle/vehicle.h"

namespace rt {
namespace {

class Chase : public ::testing::Test {
 protected:
  Engine engine;
  EngineSystems systems{engine};
  CarController* car = nullptr;
  ChaseCamera* chase = nullptr;

  void load(const char* extra) {
    Input::reset();
    std::string scene = std::string(R"({"objects": [
        {"name": "Ground", "scripts": [{"class": "PlaneCollider"}]},
        {"name": "Rig", "scripts": [{"class": "Camera"}, {"class": "ChaseCamera"}]},)") +
                        extra + R"(
        {"name": "Car", "template": "Car0"}]})";
    ASSERT_TRUE(engine.loadSceneText(scene, "camera road"));
    car = engine.findFirst<CarController>();
    chase = engine.findFirst<ChaseCamera>();
    ASSERT_TRUE(car && chase);
    car->playerControlled = false;  // driven from here; the camera is told whom to follow
    chase->target = &car->gameObject();
    car->startEngine();
    engine.runFor(0.5, 0.02);
  }
  Vec3 eye() const { return chase->transform().position(); }
  Vec3 carAt() const { return car->transform().position(); }
  void tapView() {
    Input::setHeld("cameraView", true);
    engine.runFrame(0.02);
    Input::setHeld("cameraView", false);
    engine.runFrame(0.02);
  }
};

TEST_F(Chase, AtSpeedTheCarStaysFramedAndTheCameraPullsBack) {
  load("");
  float atRest = (eye() - carAt()).length();
  car->throttleInput = 1;
  while (car->speed() < 120 && Time::time() < 90) engine.runFor(0.5, 0.02);
  ASSERT_GE(car->speed(), 120.0f);
  float atSpeed = (eye() - carAt()).length();
  EXPECT_GT(atSpeed, atRest + 1) << "further back at speed";
  EXPECT_LT(atSpeed, atRest + 5) << "the car does not run away from the camera";
  // The camera looks ahead of the car, with the car well inside the view.
  Vec3 toCar = (carAt() - eye()).normalized();
  float offAxis = std::acos(std::clamp(dot(toCar, chase->transform().forward()), -1.0f, 1.0f));
  EXPECT_LT(offAxis * kRadToDeg, 15.0f);
  EXPECT_GT(dot(chase->transform().forward(), car->transform().forward()), 0.9f);
}

TEST_F(Chase, AWallBehindTheCarKeepsTheCameraOnTheCarsSide) {
  // The car faces +z; the wall stands 3 m behind it, where the camera would be.
  load(R"({"name": "Wall", "position": [0, 2, -3], "scripts": [
      {"class": "BoxCollider", "size": [20, 4, 0.4]}]},)");
  engine.runFor(0.5, 0.02);
  EXPECT_GT(eye().z, -2.8f) << "in front of the wall, not in or behind it";
  EXPECT_LT(eye().z, carAt().z) << "still behind the car";
}

TEST_F(Chase, TheCameraKeyCyclesChaseCloseHoodAndHigh) {
  load("");
  std::vector<float> heights;
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(chase->view, k);
    engine.runFor(1.0, 0.02);
    heights.push_back(eye().y - carAt().y);
    if (k == ChaseCamera::Hood) {
      Vec3 hood = car->transform().transformPoint(chase->hoodOffset);
      EXPECT_LT((eye() - hood).length(), 0.01f) << "the hood view rides on the car";
      EXPECT_GT(dot(chase->transform().forward(), car->transform().forward()), 0.999f);
    }
    tapView();
  }
  EXPECT_EQ(chase->view, ChaseCamera::Chase) << "round again";
  EXPECT_LT(heights[ChaseCamera::CloseChase], heights[ChaseCamera::Chase]);
  EXPECT_GT(heights[ChaseCamera::High], heights[ChaseCamera::Chase] * 2);
  chase->cycleViews = false;
  tapView();
  EXPECT_EQ(chase->view, ChaseCamera::Chase) << "a camera that does not cycle keeps its view";
}

}  // namespace
}  // namespace rt
