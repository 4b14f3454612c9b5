// The rules the examiner judges, by the names the command line takes for breaking one on purpose.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace exam {

enum class Rule { SeatBelt, Indicator, Stop, Yield, RedLight, NoLeftTurn, UTurn, Posts, Hurdle };

struct RuleInfo {
  Rule rule;
  std::string_view name;   // on the command line: --break stop
  std::string_view title;  // in reports: "stop sign"
};

// Every rule, in the order a report lists them.
const std::vector<RuleInfo>& allRules();
std::optional<Rule> parseRule(std::string_view name);
std::string_view ruleName(Rule rule);
std::string_view ruleTitle(Rule rule);

}  // namespace exam
