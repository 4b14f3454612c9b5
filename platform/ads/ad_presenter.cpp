/*
 * Keeps one process-wide atomic pointer to the current presenter, not owned and null until set.
 */
#include "platform/ads/ad_presenter.h"

#include <atomic>

namespace rt::ads {

namespace {
std::atomic<AdPresenter*> gPresenter{nullptr};
}

AdPresenter* AdPresenter::current() {
  return gPresenter.load();
}

void AdPresenter::setCurrent(AdPresenter* presenter) {
  gPresenter.store(presenter);
}

}  // namespace rt::ads
