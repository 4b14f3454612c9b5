// The judgement of one examined run: what the level showed the driver, when, and how it ended.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "examiner/Rules.h"

namespace exam {

enum class EventKind {
  Reward,  // a reward alert the level showed
  Fine,    // a fine alert the level showed
  Touch,   // the parking judge counted a touch of the bay's posts
  Crash,   // the car hit a hurdle
  Note,    // something the examiner did or saw that a reader should know
};

struct ExamEvent {
  double time = 0;  // seconds of game time since the run began
  EventKind kind = EventKind::Note;
  std::optional<Rule> rule;
  std::string text;
};

enum class Outcome { Running, Completed, Failed, TimedOut };

struct ExamReport {
  std::string level;
  std::optional<Rule> broken;          // empty: every rule obeyed
  std::optional<uint32_t> noviceSeed;  // set: the novice drove, as this learner
  std::vector<Rule> rulesPresent;
  std::vector<ExamEvent> events;
  Outcome outcome = Outcome::Running;
  double outcomeTime = 0;
  std::string outcomeCause;
  int cashPaid = 0;

  int count(EventKind kind) const;
  bool fineShown(Rule rule) const;
  // A run that breaks a rule the level does not have proves nothing either way.
  bool applicable() const;
  // The obeying run completes the level and is shown no fine; a breaking run is shown that
  // rule's fine (for the posts and hurdles: the level fails from them).
  bool passed() const;
  std::string verdict() const;
};

std::string outcomeName(Outcome outcome);
void printReport(std::ostream& out, const ExamReport& report);

}  // namespace exam
