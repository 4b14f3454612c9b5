// A script that writes every life-cycle call it gets into one shared journal.
#pragma once

#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace rt::test {

// Returned by reference, so a test can empty it as well as read it.
std::vector<std::string>& journal();
std::string joined(const std::vector<std::string>& v);

class Probe : public Component {
 public:
  std::string label = "probe";
  bool keep = false;
  int counter = 0;
  float speed = 0;
  std::string text;
  Handle<GameObject> other;
  std::vector<int> numbers;

  void awake() override { note("awake"); }
  void onEnable() override { note("enable"); }
  void start() override {
    note("start");
    // Asked for in start, so keep has to be set before start runs.
    if (keep) Engine::get().keepAcrossLoads(&gameObject());
  }
  void update() override {
    if (logUpdates) note("update");
  }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }

  void bump() { ++counter; }
  void add(int n) { counter += n; }
  void setText(std::string s) { text = std::move(s); }
  void setSpeed(float f) { speed = f; }

  Routine waitOne();
  // Off by default, otherwise each frame would add an entry.
  bool logUpdates = false;

 private:
  // The label tells several probes apart in the one journal.
  void note(const char* what) { journal().push_back(label + "." + what); }
};

}  // namespace rt::test
