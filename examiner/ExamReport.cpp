/*
 * Turns the events and outcome of a run into a verdict and prints it. passed() decides from
 * applicable(), count() and fineShown(); verdict() puts that decision into words, so its branches
 * must follow those of passed(). printReport ends with the verdict line.
 */
#include "examiner/ExamReport.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace exam {

namespace {

// Game time, right-aligned for the event list when `width` is given.
std::string seconds(double t, int width = 0) {
  // With width 7, a time of 12.5 gets two leading spaces and lines up with 1234.50; width 0 adds
  // no padding.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*.2f s", width, t);
  return buf;
}

const char* kindName(EventKind kind) {
  switch (kind) {
    case EventKind::Reward:
      return "reward";
    case EventKind::Fine:
      return "fine";
    case EventKind::Touch:
      return "touch";
    case EventKind::Crash:
      return "crash";
    case EventKind::Note:
      return "note";
  }
  return "?";
}

}  // namespace

int ExamReport::count(EventKind kind) const {
  return static_cast<int>(std::count_if(events.begin(), events.end(),
                                        [&](const ExamEvent& e) { return e.kind == kind; }));
}

bool ExamReport::fineShown(Rule rule) const {
  return std::any_of(events.begin(), events.end(), [&](const ExamEvent& e) {
    // An event without a rule does not match, since an empty optional is unequal to any value.
    return e.kind == EventKind::Fine && e.rule == rule;
  });
}

bool ExamReport::applicable() const {
  // An obeying run has no rule to miss, so it applies to every level.
  return !broken ||
         std::find(rulesPresent.begin(), rulesPresent.end(), *broken) != rulesPresent.end();
}

bool ExamReport::passed() const {
  if (!applicable()) return false;
  // Touches and crashes do not count against an obeying run by themselves; only the outcome and
  // the fines do.
  if (!broken) return outcome == Outcome::Completed && count(EventKind::Fine) == 0;
  switch (*broken) {
    case Rule::Posts:
      // With two touches a failed outcome is not enough, as something other than the posts may
      // have ended the level.
      return outcome == Outcome::Failed && count(EventKind::Touch) >= 3;
    case Rule::Hurdle:
      return outcome == Outcome::Failed && count(EventKind::Crash) >= 1;
    default:
      // The outcome is not looked at for the other rules: a run that timed out still passes once
      // the fine was shown.
      return fineShown(*broken);
  }
}

std::string ExamReport::verdict() const {
  if (!applicable())
    return "not examined: the level has no " + std::string(ruleTitle(*broken)) + " to break";
  if (!broken) {
    if (passed()) return "passed: completed with rewards only";
    // The outcome is tested before the fines, so a run that failed and was also fined is reported
    // as not completed.
    if (outcome != Outcome::Completed)
      return "FAILED: an obeying driver did not complete the level (" + outcomeName(outcome) + ")";
    return "FAILED: an obeying driver was fined";
  }
  std::string title(ruleTitle(*broken));
  if (passed()) {
    if (*broken == Rule::Posts) return "passed: three touches of the posts failed the level";
    if (*broken == Rule::Hurdle) return "passed: the crash into the hurdle failed the level";
    return "passed: breaking the " + title + " rule was fined";
  }
  return "FAILED: breaking the " + title + " rule did not show its fine";
}

std::string outcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Running:
      return "still running";
    case Outcome::Completed:
      return "completed";
    case Outcome::Failed:
      return "failed";
    case Outcome::TimedOut:
      return "timed out";
  }
  return "?";
}

void printReport(std::ostream& out, const ExamReport& r) {
  out << "== " << r.level << ": ";
  if (r.noviceSeed) out << "the novice (seed " << *r.noviceSeed << "), ";
  if (r.broken)
    out << "breaking the " << ruleTitle(*r.broken) << " rule (--break " << ruleName(*r.broken)
        << ")\n";
  else
    out << "obeying every rule\n";
  out << "   rules on this level:";
  if (r.rulesPresent.empty()) out << " none";
  for (Rule rule : r.rulesPresent) out << " " << ruleName(rule);
  out << "\n";
  // For an inapplicable run the events and outcome are left out; the verdict line says why.
  if (r.applicable()) {
    for (const ExamEvent& e : r.events) {
      out << "   " << seconds(e.time, 7) << "  " << kindName(e.kind);
      // Pads the kind to seven columns so the texts line up: fine gets three spaces, reward one.
      for (size_t pad = std::string(kindName(e.kind)).size(); pad < 7; ++pad) out << ' ';
      if (e.rule) out << ruleTitle(*e.rule) << ": ";
      out << e.text << "\n";
    }
    out << "   outcome: " << outcomeName(r.outcome);
    if (r.outcome != Outcome::Running) out << " at " << seconds(r.outcomeTime);
    if (!r.outcomeCause.empty()) out << " (" << r.outcomeCause << ")";
    out << "; cash paid: " << r.cashPaid << "\n";
    out << "   rewards " << r.count(EventKind::Reward) << ", fines " << r.count(EventKind::Fine)
        << "\n";
  }
  out << "   " << r.verdict() << "\n";
}

}  // namespace exam
