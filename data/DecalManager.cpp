/*
 * On start, seeds the preference store if needed and leaves the stored decal in a static, where it
 * outlives the component until another start overwrites it. The bindings at the end expose the
 * fields and operations by name.
 */
#include "data/DecalManager.h"

#include <string>

#include "data/PrefKeys.h"
#include "platform/core/log.h"
#include "platform/store/prefs.h"

void DecalManager::start() {
  // An absent FirstTime reads as 0, so a first run enters here; the flag then keeps later starts
  // from overwriting the stored decal.
  if (rt::Prefs::getInt(PrefKeys::FirstTime) != 1) {
    rt::Prefs::setInt(PrefKeys::Decal, kFirstDecal);
    rt::Prefs::setInt(PrefKeys::FirstTime, 1);
  }
  selectedDecal = rt::Prefs::getInt(PrefKeys::Decal);
  rt::Log::debug("Value Of Decal : " + std::to_string(selectedDecal));
}

void DecalManager::SelectDecal(int) {}
void DecalManager::OnDecalSelection() {}
void DecalManager::Apply() {}
void DecalManager::NotApply() {}
void DecalManager::Back() {}

RT_REFLECT(DecalManager, rt::Component) {
  t.field("body", &DecalManager::body);
  t.field("currentDecal", &DecalManager::currentDecal);
  t.field("temp", &DecalManager::temp);
  t.field("tmp", &DecalManager::tmp);
  t.field("Handles", &DecalManager::Handles);
  t.staticField("selectedDecal", &DecalManager::selectedDecal);
  t.op("SelectDecal", &DecalManager::SelectDecal);
  t.op("OnDecalSelection", &DecalManager::OnDecalSelection);
  t.op("Apply", &DecalManager::Apply);
  t.op("NotApply", &DecalManager::NotApply);
  t.op("Back", &DecalManager::Back);
}
