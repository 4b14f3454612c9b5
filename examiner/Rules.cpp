/*
 * Keeps the rules in one table and answers each lookup by scanning it, so a rule added to the enum
 * needs a row here before it can be parsed or named.
 */
#include "examiner/Rules.h"

namespace exam {

const std::vector<RuleInfo>& allRules() {
  static const std::vector<RuleInfo> rules = {
      {Rule::SeatBelt, "belt", "seat belt"},
      {Rule::Indicator, "indicator", "left indicator"},
      {Rule::Stop, "stop", "stop sign"},
      {Rule::Yield, "yield", "yield sign"},
      {Rule::RedLight, "red-light", "traffic light"},
      {Rule::NoLeftTurn, "no-left-turn", "no left turn"},
      {Rule::UTurn, "u-turn", "U-turn"},
      {Rule::Posts, "posts", "parking posts"},
      {Rule::Hurdle, "hurdle", "hurdle"},
  };
  return rules;
}

// The match is exact and case-sensitive: "stop" gives Rule::Stop, while "Stop" or an empty name
// gives nullopt.
std::optional<Rule> parseRule(std::string_view name) {
  for (const RuleInfo& r : allRules())
    if (r.name == name) return r.rule;
  return std::nullopt;
}

std::string_view ruleName(Rule rule) {
  for (const RuleInfo& r : allRules())
    if (r.rule == rule) return r.name;
  return "?";
}

std::string_view ruleTitle(Rule rule) {
  for (const RuleInfo& r : allRules())
    if (r.rule == rule) return r.title;
  return "?";
}

}  // namespace exam
