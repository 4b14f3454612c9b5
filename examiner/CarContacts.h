// Rides on the examined car and notes what it runs into, so the report can say when the car hit a
// hurdle or a post and which one. It only listens; the game's own scripts on the car decide.
#pragma once

#include <string>
#include <vector>

#include "platform/core/engine.h"

class CarContacts : public rt::Component {
 public:
  struct Contact {
    double time = 0;  // game time
    std::string tag;
    std::string path;
  };

  void onCollisionEnter(const rt::Collision& collision) override;

  // Contacts since the last call.
  std::vector<Contact> take();

 private:
  std::vector<Contact> contacts_;
};
