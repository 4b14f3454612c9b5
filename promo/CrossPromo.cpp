/*
 * Forwards its argument as it is to openUrl, keeping no state.
 */
#include "promo/CrossPromo.h"

#include "platform/core/app.h"

void CrossPromo::OpenLink(const std::string& link) {
  rt::App::get().openUrl(link);
}

RT_REFLECT(CrossPromo, rt::Component) {
  t.op("OpenLink", &CrossPromo::OpenLink);
}
