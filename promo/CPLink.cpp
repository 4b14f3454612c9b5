/*
 * Hands the address it is given to the app's openUrl unchanged.
 */
#include "promo/CPLink.h"

#include "platform/core/app.h"

void CPLink::OpenCP(const std::string& Link) {
  rt::App::get().openUrl(Link);
}

RT_REFLECT(CPLink, rt::Component) {
  t.op("OpenCP", &CPLink::OpenCP);
}
