/*
 * Reads the count back out of the label's text and shows the badge only for a number above 0.
 */
#include "level/touchCounter.h"

#include <charconv>

void touchCounter::update() {
  rt::GameObject* shown = badge.get();
  rt::Label* label = count.get();
  if (!shown || !label) return;
  int n = 0;
  const std::string& s = label->text;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // Empty text, text that does not start with a number, and a number too large for int all hide
  // the badge.
  bool counted = ec == std::errc() && n > 0;
  if (shown->activeSelf() != counted) shown->setActive(counted);
}

RT_REFLECT(touchCounter, rt::Component) {
  t.field("count", &touchCounter::count);
  t.field("badge", &touchCounter::badge);
}
