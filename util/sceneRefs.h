// Scene references of the rule volumes and the driving-level scripts. A reference the designer
// left empty is reported once, when its script starts, and from then on acts as "nothing there":
// one forgotten alert must not stop a level that is otherwise playable.
#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/core/engine.h"

namespace sceneRefs {

struct Named {
  std::string_view field;
  bool set;
};

// One error line per empty reference, naming the object path, the script and the field.
void reportMissing(const rt::Component& owner, std::initializer_list<Named> refs);

inline void setShown(const rt::Handle<rt::GameObject>& ref, bool shown) {
  if (rt::GameObject* o = ref.get()) o->setActive(shown);
}

}  // namespace sceneRefs
