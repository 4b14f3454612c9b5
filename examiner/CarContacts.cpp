/*
 * Records collisions as copied text, so entries outlive the object hit, and hands each batch over
 * once by swapping it out.
 */
#include "examiner/CarContacts.h"

#include "platform/core/time.h"

void CarContacts::onCollisionEnter(const rt::Collision& collision) {
  const rt::GameObject* other = collision.gameObject.get();
  if (!other) return;
  contacts_.push_back(Contact{rt::Time::time(), other->tag(), other->path()});
}

std::vector<CarContacts::Contact> CarContacts::take() {
  std::vector<Contact> out;
  out.swap(contacts_);
  return out;
}

RT_REFLECT(CarContacts, rt::Component) {}
