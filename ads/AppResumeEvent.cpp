/*
 * Runs the bound actions when the engine reports a resume; pauses are ignored.
 */
#include "ads/AppResumeEvent.h"

#include "platform/core/reflect.h"

void AppResumeEvent::onAppPause(bool paused) {
  if (!paused) rt::invokeAll(onResume);
}

RT_REFLECT(AppResumeEvent, rt::Component) {
  t.field("onResume", &AppResumeEvent::onResume);
}
