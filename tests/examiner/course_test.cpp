// The examiner on a course that has one of every rule along a straight road: the indicator
// tutorial, a judged left-turn check, a stop sign, a light that is red when the car gets there,
// a yield sign, road works in the left half of the road, a forbidden turn and a forbidden U-turn
// off to the sides, and a bay lined with posts.
#include <algorithm>
#include <sstream>

#include "course_fixture.h"

using exam::EventKind;
using exam::Outcome;
using exam::Rule;

namespace {

bool shown(const exam::ExamReport& r, EventKind kind, Rule rule) {
  return std::any_of(r.events.begin(), r.events.end(),
                     [&](const exam::ExamEvent& e) { return e.kind == kind && e.rule == rule; });
}

TEST_F(ExaminerCourse, ObeyingEveryRuleCompletesWithEveryRewardAndNoFine) {
  exam::ExamReport r = drive("course.json");
  SCOPED_TRACE(describe(r));
  EXPECT_EQ(r.outcome, Outcome::Completed);
  EXPECT_EQ(r.outcomeCause, "parked in the bay");
  EXPECT_EQ(r.cashPaid, 100);
  EXPECT_EQ(r.count(EventKind::Fine), 0);
  EXPECT_EQ(r.count(EventKind::Touch), 0);
  EXPECT_EQ(r.count(EventKind::Crash), 0);
  for (Rule rule : {Rule::SeatBelt, Rule::Indicator, Rule::Stop, Rule::RedLight, Rule::Yield})
    EXPECT_TRUE(shown(r, EventKind::Reward, rule)) << exam::ruleTitle(rule);
  EXPECT_TRUE(r.passed());
  // The tutorial was closed with its own button, not sat out in slow motion.
  EXPECT_FALSE(engine.find("Hud/Tutorial")->activeSelf());
  EXPECT_LT(r.outcomeTime, 60);
}

TEST_F(ExaminerCourse, TheRulesOfTheCourseAreAllFound) {
  exam::ExamReport r = drive("course.json", Rule::SeatBelt);
  std::vector<Rule> expected;
  for (const exam::RuleInfo& info : exam::allRules()) expected.push_back(info.rule);
  EXPECT_EQ(r.rulesPresent, expected);
}

// Each broken rule shows its own fine and no other; the level is still completed unless the rule
// is one that ends it.
struct Breaking {
  Rule rule;
  Outcome outcome;
};

void PrintTo(const Breaking& b, std::ostream* out) {
  *out << exam::ruleName(b.rule);
}

class ExaminerBreaking : public ExaminerCourse, public ::testing::WithParamInterface<Breaking> {};

TEST_P(ExaminerBreaking, ShowsThatRulesFineOnly) {
  const Breaking b = GetParam();
  exam::ExamReport r = drive("course.json", b.rule);
  SCOPED_TRACE(describe(r));
  EXPECT_TRUE(r.passed());
  EXPECT_EQ(r.outcome, b.outcome);
  for (const exam::ExamEvent& e : r.events) {
    if (e.kind == EventKind::Fine) {
      EXPECT_EQ(e.rule, b.rule) << e.text;
    }
  }
  EXPECT_EQ(r.cashPaid, b.outcome == Outcome::Completed ? 100 : 0);
}

INSTANTIATE_TEST_SUITE_P(EveryRule, ExaminerBreaking,
                         ::testing::Values(Breaking{Rule::SeatBelt, Outcome::Completed},
                                           Breaking{Rule::Indicator, Outcome::Completed},
                                           Breaking{Rule::Stop, Outcome::Completed},
                                           Breaking{Rule::Yield, Outcome::Completed},
                                           Breaking{Rule::RedLight, Outcome::Completed},
                                           Breaking{Rule::NoLeftTurn, Outcome::Completed},
                                           Breaking{Rule::UTurn, Outcome::Completed},
                                           Breaking{Rule::Posts, Outcome::Failed},
                                           Breaking{Rule::Hurdle, Outcome::Failed}),
                         [](const auto& info) {
                           std::string name(exam::ruleName(info.param.rule));
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
