// What a front end draws for the consent form: the service in use says whether its form is on
// screen, with the texts and the choices, and takes the player's answer. The front end knows
// only this interface; the simulated consent service implements it.
#pragma once

#include <string>
#include <vector>

#include "platform/consent/consent_record.h"

namespace rt::consent {

struct ConsentFormState {
  bool shown = false;
  std::string title;
  std::string message;
  std::vector<ConsentChoice> choices;  // in the order the panel offers them
};

class ConsentPresenter {
 public:
  virtual ~ConsentPresenter() = default;
  virtual ConsentFormState form() const = 0;
  // The player's answer to the form on screen; false when no form is on screen.
  virtual bool answer(ConsentChoice choice) = 0;
  // A front end that draws the form says so before the first frame: from then on a shown form
  // waits for answer() instead of answering by itself.
  virtual void setAnsweredByPlayer(bool byPlayer) = 0;

  // The presenter of the service in use, for the front end; null when there is none.
  static ConsentPresenter* current();
  static void setCurrent(ConsentPresenter* presenter);
};

}  // namespace rt::consent
