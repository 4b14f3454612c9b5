/*
 * Holds the one process-wide presenter pointer, atomic so that threads can set and read it without
 * a lock.
 */
#include "platform/consent/consent_presenter.h"

#include <atomic>

namespace rt::consent {

namespace {
std::atomic<ConsentPresenter*> gPresenter{nullptr};
}

ConsentPresenter* ConsentPresenter::current() {
  return gPresenter.load();
}

void ConsentPresenter::setCurrent(ConsentPresenter* presenter) {
  gPresenter.store(presenter);
}

}  // namespace rt::consent
