// The examiner follows the route chain from volume to volume, through the guidance arrows on show
// between them; where the road bends round a building between two volumes, the level's
// ExaminerRoute points show it the way.
#include <sstream>

#include "course_fixture.h"
#include "examiner/ExaminerRoute.h"
#include "rules/checkPoints.h"

using exam::EventKind;
using exam::Outcome;

namespace {

TEST_F(ExaminerCourse, RoundTheBendThroughTheRoutePoints) {
  exam::ExamReport r = drive("bend.json");
  SCOPED_TRACE(describe(r));
  EXPECT_EQ(r.outcome, Outcome::Completed);
  EXPECT_EQ(r.outcomeCause, "the level's end");
  EXPECT_EQ(r.count(EventKind::Note), 0) << "no backing off a wall";
  EXPECT_TRUE(r.passed());
}

TEST_F(ExaminerCourse, WithoutThemTheStraightLineEndsAtTheBuildingAndTheRunTimesOut) {
  exam::ExamReport r = drive("bend.json", std::nullopt, 40, [](rt::Engine& e) {
    e.find("Level/Behind")->getComponent<ExaminerRoute>()->waypoints.clear();
  });
  SCOPED_TRACE(describe(r));
  EXPECT_EQ(r.outcome, Outcome::TimedOut);
  EXPECT_EQ(r.cashPaid, 0);
  EXPECT_FALSE(r.passed());
  EXPECT_GE(r.count(EventKind::Note), 1) << "the report says the car was stuck";
}

// The arrows the first checkpoint shows lie in the right-hand lane, where a marker notes the car
// going by; the straight line between the two volumes runs 3 m to the left of them.
TEST_F(ExaminerCourse, ThroughTheArrowsOnShow) {
  const std::pair<bool, bool> cases[] = {{true, true}, {false, false}};
  for (auto [arrowsShown, laneTaken] : cases) {
    SCOPED_TRACE(arrowsShown ? "arrows shown" : "arrows left hidden");
    exam::ExamReport r = drive("arrows.json", std::nullopt, 60, [&](rt::Engine& e) {
      e.find("Level/First")->getComponent<checkPoints>()->runTimeArrowShow = arrowsShown;
    });
    EXPECT_EQ(r.outcome, Outcome::Completed) << describe(r);
    EXPECT_EQ(engine.find("Level/Lane/Passed")->activeSelf(), laneTaken);
  }
}

}  // namespace
