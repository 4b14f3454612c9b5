/*
 * Logs a line such as "Gun: weaponRotate.vehicleRoot is not set in the scene" for each entry whose
 * flag is false.
 */
#include "util/sceneRefs.h"

#include <string>

#include "platform/core/log.h"

namespace sceneRefs {

void reportMissing(const rt::Component& owner, std::initializer_list<Named> refs) {
  for (const Named& r : refs)
    if (!r.set)
      rt::Log::error(owner.gameObject().path() + ": " + owner.type().name + "." +
                     std::string(r.field) + " is not set in the scene");
}

}  // namespace sceneRefs
