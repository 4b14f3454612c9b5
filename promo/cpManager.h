// The cross-promotion table, one for the whole run: fetches every promoted game's picture and
// link at start, all at once, and the maker's two status texts when asked to. Tiles (LoadCp) read
// the table.
#pragma once

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "promo/Links.h"

class cpManager : public rt::Component {
 public:
  static inline rt::Handle<cpManager> instance;
  std::vector<Links> _links;  // a tile names its game by its index here
  bool isAdBackendCall = false;
  std::string AdsStatusLink;
  std::string getAdsStatus;  // as fetched
  std::string bannerAdLink;
  std::string getBannerStatus;  // as fetched
  // The two texts below read as decimal numbers; a text that is not one leaves them as they were.
  // Nothing in the game acts on them yet.
  float AdsVersionID = 0;
  float versionID = 0;  // the app's own version

  void awake() override;
  void start() override;

 private:
  void fetchEntries();
  rt::Routine fetchPicture(size_t i);
  rt::Routine fetchLink(size_t i);
  rt::Routine fetchAdsStatus();
  rt::Routine fetchBannerStatus();
};
