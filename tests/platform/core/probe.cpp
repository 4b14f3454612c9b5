/*
 * Holds the journal shared by all probes and registers the Probe script's fields, operations and
 * one routine under the names that scenes and by-name calls use.
 */
#include "probe.h"

namespace rt::test {

// Built on first use and kept until the process ends, so entries outlast a test unless it clears
// them.
std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

std::string joined(const std::vector<std::string>& v) {
  std::string out;
  for (auto& s : v) out += (out.empty() ? "" : " ") + s;
  return out;
}

Routine Probe::waitOne() {
  co_await wait(1.0);
  ++counter;
}

}  // namespace rt::test

using rt::test::Probe;
RT_REFLECT(Probe, rt::Component) {
  t.field("label", &Probe::label);
  t.field("keep", &Probe::keep);
  t.field("counter", &Probe::counter);
  t.field("speed", &Probe::speed);
  t.field("text", &Probe::text);
  t.field("other", &Probe::other);
  t.field("numbers", &Probe::numbers);
  t.field("logUpdates", &Probe::logUpdates);
  t.op("bump", &Probe::bump);
  t.op("add", &Probe::add);
  t.op("setText", &Probe::setText);
  t.op("setSpeed", &Probe::setSpeed);
  t.routine("waitOne", &Probe::waitOne);
}
