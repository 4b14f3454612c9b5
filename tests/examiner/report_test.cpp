// When a run counts as passed: what a reader of the report and the exit status rely on.
#include <gtest/gtest.h>

#include <sstream>

#include "examiner/ExamReport.h"

using exam::EventKind;
using exam::ExamEvent;
using exam::ExamReport;
using exam::Outcome;
using exam::Rule;

namespace {

// Builds a report by hand, so no level is driven. The four rules present are fixed here: a test
// breaking Rule::Stop breaks a rule the level has, one breaking Rule::UTurn does not. An empty
// broken means the run set out to obey every rule.
ExamReport run(std::optional<Rule> broken, Outcome outcome, std::vector<ExamEvent> events) {
  ExamReport r;
  r.level = "T1_L9";
  r.broken = broken;
  r.rulesPresent = {Rule::SeatBelt, Rule::Stop, Rule::Posts, Rule::Hurdle};
  r.outcome = outcome;
  r.events = std::move(events);
  return r;
}

ExamEvent fine(Rule rule) {
  return {1, EventKind::Fine, rule, "fine"};
}
ExamEvent reward(Rule rule) {
  return {1, EventKind::Reward, rule, "reward"};
}
ExamEvent touch() {
  return {1, EventKind::Touch, Rule::Posts, "touch"};
}

struct Case {
  const char* what;
  ExamReport report;
  bool passed;
};

TEST(ExaminerReport, WhatARunMustShowToPass) {
  // An obeying run needs completion and no fine. A breaking run needs the mark its own rule
  // leaves: a fine for the stop, a failed level after touches for the posts, a crash for the
  // hurdle. A reward for the broken rule, or a fine for another, does not count.
  const Case cases[] = {
      {"obeying: completed, rewards only",
       run(std::nullopt, Outcome::Completed, {reward(Rule::SeatBelt)}), true},
      {"obeying: completed but fined", run(std::nullopt, Outcome::Completed, {fine(Rule::Stop)}),
       false},
      {"obeying: timed out", run(std::nullopt, Outcome::TimedOut, {}), false},
      {"obeying: failed", run(std::nullopt, Outcome::Failed, {}), false},
      {"breaking the stop: its fine", run(Rule::Stop, Outcome::Completed, {fine(Rule::Stop)}),
       true},
      {"breaking the stop: another rule's fine",
       run(Rule::Stop, Outcome::Completed, {fine(Rule::SeatBelt)}), false},
      {"breaking the stop: a reward for it",
       run(Rule::Stop, Outcome::Completed, {reward(Rule::Stop)}), false},
      {"the posts: three touches fail the level",
       run(Rule::Posts, Outcome::Failed, {touch(), touch(), touch()}), true},
      {"the posts: one touch, then parked", run(Rule::Posts, Outcome::Completed, {touch()}), false},
      {"a hurdle: failed after the crash",
       run(Rule::Hurdle, Outcome::Failed, {{1, EventKind::Crash, Rule::Hurdle, "hit"}}), true},
      {"a hurdle: failed without one", run(Rule::Hurdle, Outcome::Failed, {}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(c.report.applicable());
    EXPECT_EQ(c.report.passed(), c.passed);
    // rfind from position 0 can match only at the front, so this asks whether the verdict begins
    // with "passed", which keeps its wording in step with passed().
    EXPECT_EQ(c.report.verdict().rfind("passed", 0) == 0, c.passed) << c.report.verdict();
  }
}

TEST(ExaminerReport, BreakingARuleTheLevelDoesNotHaveIsNotExamined) {
  // The run completed with a fine for the very rule it broke, which passes for the stop sign
  // above; here it must not, because the U-turn is missing from rulesPresent.
  ExamReport r = run(Rule::UTurn, Outcome::Completed, {fine(Rule::UTurn)});
  EXPECT_FALSE(r.applicable());
  EXPECT_FALSE(r.passed());
  std::ostringstream out;
  exam::printReport(out, r);
  EXPECT_NE(out.str().find("not examined: the level has no U-turn to break"), std::string::npos)
      << out.str();
  EXPECT_EQ(out.str().find("outcome"), std::string::npos) << "no outcome for a run not made";
}

TEST(ExaminerReport, ListsEveryAlertWithItsTimeAndTheCashPaid) {
  ExamReport r = run(std::nullopt, Outcome::Completed,
                     {{1.0, EventKind::Reward, Rule::SeatBelt, "SeatBeltReward"},
                      {18.04, EventKind::Reward, Rule::Stop, "StopFollow"}});
  r.outcomeTime = 37.18;
  r.outcomeCause = "parked in the bay";
  r.cashPaid = 100;
  std::ostringstream out;
  exam::printReport(out, r);
  const std::string text = out.str();
  // The lines are sought one by one, so their order is not checked, but the spacing is: 1.00 and
  // 18.04 are both padded to seven characters. The seat belt reads "belt" in the rule list and
  // "seat belt" in an alert.
  for (const char* line :
       {"== T1_L9: obeying every rule", "rules on this level: belt stop posts hurdle",
        "   1.00 s  reward seat belt: SeatBeltReward", "  18.04 s  reward stop sign: StopFollow",
        "outcome: completed at 37.18 s (parked in the bay); cash paid: 100", "rewards 2, fines 0",
        "passed: completed with rewards only"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

}  // namespace
