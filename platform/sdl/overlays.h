// What the ad network's and the consent service's presenters put on screen, over the game: banners
// as strips at their anchors, a full-screen ad as a placeholder covering the window, and the
// consent form as a modal panel. While a full-screen ad or the form is up it takes the keys, the
// pad and the clicks, and the game under it gets none.
//
// A full-screen ad can be closed (its button, Esc or the pad's B) once it has been up for
// kAdCloseDelay, so that a click meant for the game does not dismiss it unseen. Ads that pay a
// reward say how long is left until the network counts them as watched; closing before then
// skips the reward, which is the network's call, not ours.
//
// The layout and the texts are pure functions so that tests can check them without a window.
#pragma once

#include <SDL_gamecontroller.h>
#include <SDL_keycode.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ads/ad_presenter.h"
#include "platform/consent/consent_presenter.h"
#include "platform/sdl/ui_layout.h"

struct ImDrawList;

namespace rt::desktop {

class Fonts;

inline constexpr double kAdCloseDelay = 1.0;

using ads::AdTiming;

const char* placeholderName(ads::PlaceholderKind kind);  // "Interstitial", ...
bool paysReward(ads::PlaceholderKind kind);

// What the full-screen placeholder says `now` (engine real time).
struct FullScreenView {
  std::string heading;     // "Interstitial ad", with "(test)" for a test unit
  std::string unit;        // the unit or placement
  std::string status;      // what happens next: "Reward in 2 s", "Closes by itself in 3 s", ...
  std::string closeLabel;  // "Close in 1", "Skip", "Close"
  bool closable = false;
};
FullScreenView fullScreenView(const ads::FullScreenPlaceholder& ad, double now,
                              const AdTiming& timing);

// Window points for the banner sizes (320 x 50 and 300 x 250 device-independent points, as on a
// phone in landscape of about 853 x 480).
float bannerScale(Vec2 window);
ScreenRect bannerRect(ads::AdSize size, ads::AdPosition position, Vec2 window);

struct FullScreenLayout {
  ScreenRect card;   // the ad's creative
  ScreenRect close;  // top-right corner of the window
};
FullScreenLayout fullScreenLayout(Vec2 window);

struct ConsentLayout {
  ScreenRect panel, title, message;
  std::vector<ScreenRect> buttons;  // one per choice, side by side in the order given
};
ConsentLayout consentLayout(size_t choices, Vec2 window);

class Overlays {
 public:
  // Takes what the network and the service show now; null for one that does not run.
  void refresh(ads::AdPresenter* network, consent::ConsentPresenter* consent, double now);
  // A full-screen ad or the form is up: input goes to it alone.
  bool modal() const { return consentShown() || ad_.fullScreen.has_value(); }
  bool consentShown() const { return form_.shown && !form_.choices.empty(); }
  bool adShown() const { return ad_.fullScreen.has_value(); }

  // Each returns true when the overlay took the input. Keys and the pad only count while modal.
  bool key(SDL_Keycode key, uint16_t mod);
  bool pad(SDL_GameControllerButton button);
  bool click(Vec2 p, Vec2 window);

  // The choice the arrow keys are on.
  int consentFocus() const { return consentFocus_; }
  const ads::AdScreen& adScreen() const { return ad_; }
  const consent::ConsentFormState& form() const { return form_; }
  FullScreenView adView() const;

  void setTiming(const AdTiming& timing) { timing_ = timing; }
  void paintBanners(ImDrawList* dl, const Fonts& fonts, Vec2 window) const;
  // The full-screen ad and the form; `pointer` lights the button under it.
  void paintModal(ImDrawList* dl, const Fonts& fonts, Vec2 window, Vec2 pointer) const;

 private:
  ads::AdPresenter* network_ = nullptr;
  consent::ConsentPresenter* consent_ = nullptr;
  ads::AdScreen ad_;
  consent::ConsentFormState form_;
  AdTiming timing_;
  double now_ = 0;
  int consentFocus_ = 0;
  bool closeAsked_ = false;  // the close is on its way: the network drops the ad next frame

  bool closeAd();
  bool answer(int choice);
  void moveConsentFocus(int by);
};

}  // namespace rt::desktop
