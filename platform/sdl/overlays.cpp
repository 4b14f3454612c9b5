/*
 * Lays out, draws and handles input for the placeholder ads and the consent form that lie over the
 * game. refresh() takes a copy of the ad screen and the form, and the input and paint methods work
 * from that copy, so it has to run before them. The layout functions depend only on their
 * arguments and serve both click() and the painting, which keeps the hit areas on the drawn
 * buttons. The consent form goes before a full-screen ad: it gets input first and is painted on
 * top. key(), pad() and click() return true when an overlay took the input, even if nothing came
 * of it.
 */
#include "platform/sdl/overlays.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/core/log.h"
#include "platform/sdl/fonts.h"

namespace rt::desktop {

using ads::AdPosition;
using ads::AdSize;
using ads::PlaceholderKind;

const char* placeholderName(PlaceholderKind kind) {
  switch (kind) {
    case PlaceholderKind::Interstitial:
      return "Interstitial";
    case PlaceholderKind::Rewarded:
      return "Rewarded";
    case PlaceholderKind::RewardedInterstitial:
      return "Rewarded interstitial";
    case PlaceholderKind::AppOpen:
      return "App open";
    case PlaceholderKind::FallbackPlacement:
      return "Fallback network";
  }
  // Reached only by a value outside the kinds above.
  return "Full-screen";
}

bool paysReward(PlaceholderKind kind) {
  // A fallback placement is completed or skipped by the same clock as a reward.
  return kind == PlaceholderKind::Rewarded || kind == PlaceholderKind::RewardedInterstitial ||
         kind == PlaceholderKind::FallbackPlacement;
}

namespace {

// Rounds up and stays at 1 or more, so a countdown never shows 0: 4.2 left shows 5. The small
// subtraction keeps rounding noise such as 3.0000001 from showing 4.
int wholeSecondsLeft(double left) {
  return std::max(1, static_cast<int>(std::ceil(left - 1e-6)));
}

}  // namespace

// Derives all the wording from the time the ad has been up. With a reward at 10 s and self-closing
// at 30 s, a rewarded ad that is closable at 4.2 s says "Skip" and "Reward in 6 s, closes by
// itself in 26 s".
FullScreenView fullScreenView(const ads::FullScreenPlaceholder& ad, double now,
                              const AdTiming& timing) {
  FullScreenView v;
  // A clock reading before shownAt counts as just shown.
  const double shown = std::max(0.0, now - ad.shownAt);
  v.heading = std::string(placeholderName(ad.kind)) + " ad" + (ad.test ? " (test)" : "");
  v.unit = ad.unit;
  // The tiny allowance lets a time that falls short of the delay only by rounding count as
  // reached. The reward test below uses the same one.
  v.closable = shown + 1e-9 >= kAdCloseDelay;
  const bool rewardLeft = paysReward(ad.kind) && shown + 1e-9 < timing.rewardSeconds;
  if (!v.closable)
    v.closeLabel = "Close in " + std::to_string(wholeSecondsLeft(kAdCloseDelay - shown));
  else
    v.closeLabel = rewardLeft ? "Skip" : "Close";
  if (rewardLeft) {
    const char* what = ad.kind == PlaceholderKind::FallbackPlacement ? "Complete" : "Reward";
    v.status = std::string(what) + " in " +
               std::to_string(wholeSecondsLeft(timing.rewardSeconds - shown)) + " s";
  } else if (paysReward(ad.kind)) {
    v.status = ad.kind == PlaceholderKind::FallbackPlacement ? "Watched" : "Reward earned";
  }
  // Zero or less means no self-closing note. This only words the countdown; it closes nothing.
  if (timing.fullScreenSeconds > 0 && shown < timing.fullScreenSeconds) {
    const std::string left =
        std::to_string(wholeSecondsLeft(timing.fullScreenSeconds - shown)) + " s";
    v.status = v.status.empty() ? "Closes by itself in " + left
                                : v.status + ", closes by itself in " + left;
  }
  return v;
}

// Banner sizes are units of an 853 by 480 canvas, while the full-screen and consent layouts use
// 1280 by 720, so their scales must not be mixed.
float bannerScale(Vec2 window) {
  return canvasScale({853, 480}, window);
}

// Sizes other than the medium rectangle are laid out as 320 by 50. At a scale of 1.5 in a 1280 by
// 720 window, a bottom banner is 480 by 75 with its corner at (400, 645).
ScreenRect bannerRect(AdSize size, AdPosition position, Vec2 window) {
  const float k = bannerScale(window);
  const float w = (size == AdSize::MediumRectangle ? 300.0f : 320.0f) * k;
  const float h = (size == AdSize::MediumRectangle ? 250.0f : 50.0f) * k;
  const float left = 0, centreX = (window.x - w) * 0.5f, right = window.x - w;
  const float top = 0, centreY = (window.y - h) * 0.5f, bottom = window.y - h;
  switch (position) {
    case AdPosition::Top:
      return {centreX, top, w, h};
    case AdPosition::Bottom:
      return {centreX, bottom, w, h};
    case AdPosition::TopLeft:
      return {left, top, w, h};
    case AdPosition::TopRight:
      return {right, top, w, h};
    case AdPosition::BottomLeft:
      return {left, bottom, w, h};
    case AdPosition::BottomRight:
      return {right, bottom, w, h};
    case AdPosition::Center:
      return {centreX, centreY, w, h};
  }
  Log::error("banner: unknown position " + std::to_string(static_cast<int>(position)) +
             "; drawn at the bottom");
  return {centreX, bottom, w, h};
}

// The card takes the smaller of a share of the window and a fixed canvas size. In a 1280 by 720
// window at scale 1 that is 760 by 420 at (260, 150), with the close button at (1110, 20).
FullScreenLayout fullScreenLayout(Vec2 window) {
  const float k = canvasScale({1280, 720}, window);
  FullScreenLayout l;
  const float cw = std::min(window.x * 0.7f, 760 * k), ch = std::min(window.y * 0.62f, 420 * k);
  l.card = {(window.x - cw) * 0.5f, (window.y - ch) * 0.5f, cw, ch};
  const float bw = 150 * k, bh = 48 * k, margin = 20 * k;
  l.close = {window.x - bw - margin, margin, bw, bh};
  return l;
}

// The title hangs from the panel's top, the buttons stand on its bottom, and the message gets what
// lies between. At scale 1 in a 1280 by 720 window the panel is 680 by 360 at (300, 180), the
// message is 172 high, and two buttons are 300 wide each at x 332 and 648. In a very low panel the
// message height stops at 0.
ConsentLayout consentLayout(size_t choices, Vec2 window) {
  const float k = canvasScale({1280, 720}, window);
  ConsentLayout l;
  const float w = std::min(window.x * 0.9f, 680 * k), h = std::min(window.y * 0.9f, 360 * k);
  l.panel = {(window.x - w) * 0.5f, (window.y - h) * 0.5f, w, h};
  const float pad = 32 * k;
  l.title = {l.panel.x + pad, l.panel.y + pad, w - 2 * pad, 40 * k};
  const float bh = 56 * k, gap = 16 * k;
  const float by = l.panel.y + h - pad - bh;
  l.message = {l.panel.x + pad, l.title.y + l.title.h + 12 * k, w - 2 * pad,
               std::max(0.0f, by - gap - (l.title.y + l.title.h + 12 * k))};
  // Without choices there are no buttons, and the width below would divide by zero.
  if (choices == 0) return l;
  const float n = static_cast<float>(choices);
  const float bw = (w - 2 * pad - gap * (n - 1)) / n;
  for (size_t i = 0; i < choices; ++i)
    l.buttons.push_back({l.panel.x + pad + static_cast<float>(i) * (bw + gap), by, bw, bh});
  return l;
}

// Keeps both pointers for closeAd() and answer(), so the presenters must outlive their use here or
// be replaced by another refresh(). Null means there is nothing of that sort to show.
void Overlays::refresh(ads::AdPresenter* network, consent::ConsentPresenter* consent, double now) {
  network_ = network;
  consent_ = consent;
  now_ = now;
  const bool hadAd = ad_.fullScreen.has_value();
  // shownAt serves as the ad's identity: a different time means a new ad, which may be asked to
  // close again. It must be read before ad_ is overwritten.
  const double wasShownAt = hadAd ? ad_.fullScreen->shownAt : -1;
  ad_ = network ? network->screen() : ads::AdScreen{};
  if (!ad_.fullScreen || ad_.fullScreen->shownAt != wasShownAt) closeAsked_ = false;
  // Also read before the overwrite, to tell a form that has just opened, which starts on its first
  // button, from one that is still up and keeps its focus.
  const bool hadForm = consentShown();
  form_ = consent ? consent->form() : consent::ConsentFormState{};
  if (!consentShown() || !hadForm) consentFocus_ = 0;
  // The list of choices may have become shorter. With no choices the upper bound is held at 0,
  // which keeps the clamp's range valid.
  consentFocus_ =
      std::clamp(consentFocus_, 0, std::max(0, static_cast<int>(form_.choices.size()) - 1));
}

FullScreenView Overlays::adView() const {
  return ad_.fullScreen ? fullScreenView(*ad_.fullScreen, now_, timing_) : FullScreenView{};
}

// Once the network has accepted, further calls return true without asking it again; a refusal
// leaves closeAsked_ false, so the next press tries again.
bool Overlays::closeAd() {
  if (!network_ || !ad_.fullScreen || !adView().closable) return false;
  if (!closeAsked_) closeAsked_ = network_->closeFullScreen();
  return closeAsked_;
}

// `choice` is an index into form_.choices. If it is out of range or the presenter refuses it, the
// form stays up and the result is false.
bool Overlays::answer(int choice) {
  if (!consent_ || !consentShown() || choice < 0 ||
      choice >= static_cast<int>(form_.choices.size()))
    return false;
  if (!consent_->answer(form_.choices[static_cast<size_t>(choice)])) return false;
  // The service drops the form at its next step; until then it takes no second answer.
  form_.shown = false;
  return true;
}

// Wraps at both ends. The extra + n is there because % keeps the sign in C++: from 0, a step of -1
// among 3 gives -1, then 2.
void Overlays::moveConsentFocus(int by) {
  const int n = static_cast<int>(form_.choices.size());
  if (n > 0) consentFocus_ = ((consentFocus_ + by) % n + n) % n;
}

bool Overlays::key(SDL_Keycode key, uint16_t mod) {
  if (consentShown()) {
    switch (key) {
      case SDLK_LEFT:
      case SDLK_UP:
        moveConsentFocus(-1);
        break;
      case SDLK_RIGHT:
      case SDLK_DOWN:
        moveConsentFocus(1);
        break;
      case SDLK_TAB:
        moveConsentFocus(mod & KMOD_SHIFT ? -1 : 1);
        break;
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
      case SDLK_SPACE:
        answer(consentFocus_);
        break;
      // Escape counts as an answer only when the form offers Close; otherwise the key is swallowed
      // and the form stays.
      case SDLK_ESCAPE: {
        auto& c = form_.choices;
        auto it = std::find(c.begin(), c.end(), consent::ConsentChoice::Close);
        if (it != c.end()) answer(static_cast<int>(it - c.begin()));
        break;
      }
      default:
        break;
    }
    return true;
  }
  if (!adShown()) return false;
  // closeAd() itself refuses while the close countdown runs. Other keys are swallowed too, so they
  // do not act on the game behind the ad.
  if (key == SDLK_ESCAPE || key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE ||
      key == SDLK_BACKSPACE)
    closeAd();
  return true;
}

// On the consent form, buttons are turned into keys and sent through key(), so both devices follow
// the same rules.
bool Overlays::pad(SDL_GameControllerButton button) {
  if (consentShown()) {
    switch (button) {
      case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return key(SDLK_LEFT, 0);
      case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return key(SDLK_UP, 0);
      case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return key(SDLK_RIGHT, 0);
      case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return key(SDLK_DOWN, 0);
      case SDL_CONTROLLER_BUTTON_A:
        return key(SDLK_RETURN, 0);
      case SDL_CONTROLLER_BUTTON_B:
        return key(SDLK_ESCAPE, 0);
      default:
        return true;
    }
  }
  if (!adShown()) return false;
  if (button == SDL_CONTROLLER_BUTTON_B || button == SDL_CONTROLLER_BUTTON_A) closeAd();
  return true;
}

// `p` and `window` must be in the same units. A click beside the buttons is still taken, so it
// cannot fall through to the game.
bool Overlays::click(Vec2 p, Vec2 window) {
  if (consentShown()) {
    ConsentLayout l = consentLayout(form_.choices.size(), window);
    for (size_t i = 0; i < l.buttons.size(); ++i)
      if (l.buttons[i].contains(p)) {
        // Moved before answering, so that the ring sits on the clicked button if the answer is
        // refused.
        consentFocus_ = static_cast<int>(i);
        answer(static_cast<int>(i));
      }
    return true;
  }
  if (!adShown()) return false;
  if (fullScreenLayout(window).close.contains(p)) closeAd();
  return true;
}

// ---- drawing ----

namespace {

ImU32 col(int r, int g, int b, int a = 255) {
  return IM_COL32(r, g, b, a);
}

// Rounds to whole pixels, so that edges and text are not smeared across two.
ImVec2 at(float x, float y) {
  return {std::round(x), std::round(y)};
}

// Rounds both corners rather than the width, so rectangles that share an edge meet without a gap.
void fillRect(ImDrawList* dl, const ScreenRect& r, ImU32 c, float round = 0) {
  dl->AddRectFilled(at(r.x, r.y), at(r.x + r.w, r.y + r.h), c, round);
}

// One line, centred in `r` (or starting at its left edge), shrunk to fit its width.
void line(ImDrawList* dl, const Fonts& fonts, float size, bool bold, const ScreenRect& r, ImU32 c,
          const std::string& s, bool centred = true) {
  // An empty text or a size of zero draws nothing, so callers can pass an empty status or unit as
  // it is.
  if (s.empty() || size <= 0) return;
  ImFont* font = fonts.pick(size, bold);
  float w = font->CalcTextSizeA(size, FLT_MAX, 0, s.c_str()).x;
  if (w > r.w && w > 0) {
    size *= r.w / w;
    w = r.w;
  }
  const float x = centred ? r.x + (r.w - w) * 0.5f : r.x;
  dl->AddText(font, size, at(x, r.y + (r.h - size) * 0.5f), c, s.c_str());
}

ImU32 kindColour(PlaceholderKind kind) {
  switch (kind) {
    case PlaceholderKind::Interstitial:
      return col(0x3a, 0x7b, 0xd5);
    case PlaceholderKind::Rewarded:
      return col(0x2e, 0x9e, 0x5b);
    case PlaceholderKind::RewardedInterstitial:
      return col(0x1f, 0x9a, 0x9a);
    case PlaceholderKind::AppOpen:
      return col(0x7b, 0x4f, 0xc9);
    case PlaceholderKind::FallbackPlacement:
      return col(0xd9, 0x7a, 0x1e);
  }
  return col(0x80, 0x80, 0x80);
}

// Written with the macro because col() is not constexpr.
constexpr ImU32 kRing = IM_COL32(0xff, 0xc8, 0x1e, 255);

}  // namespace

// Draws in list order, so where two banners overlap the later one lies on top.
void Overlays::paintBanners(ImDrawList* dl, const Fonts& fonts, Vec2 window) const {
  const float k = bannerScale(window);
  for (const ads::BannerPlaceholder& b : ad_.banners) {
    ScreenRect r = bannerRect(b.size, b.position, window);
    fillRect(dl, r, col(0xf2, 0xf2, 0xec));
    dl->AddRect(at(r.x, r.y), at(r.x + r.w, r.y + r.h), col(0x9a, 0x9a, 0x90), 0, 0, 1.5f * k);
    // The "Ad" badge every banner carries.
    ScreenRect badge{r.x + 4 * k, r.y + 4 * k, 22 * k, 14 * k};
    fillRect(dl, badge, col(0xe8, 0xa3, 0x17), 2 * k);
    line(dl, fonts, 10 * k, true, badge, col(255, 255, 255), "Ad");
    const bool tall = b.size == AdSize::MediumRectangle;
    std::string what =
        std::string(tall ? "Medium rectangle" : "Banner") + (b.test ? " (test)" : "");
    // Starts 30 units in to clear the badge, which ends at 26, and leaves 6 free on the right.
    ScreenRect text{r.x + 30 * k, r.y, r.w - 36 * k, r.h};
    // The taller format has room to centre its two lines below the badge, starting 35% of the way
    // down; the flat one puts them beside it.
    if (tall) {
      line(dl, fonts, 18 * k, true, {r.x, r.y + r.h * 0.35f, r.w, 24 * k}, col(0x30, 0x30, 0x30),
           what);
      line(dl, fonts, 13 * k, false,
           {r.x + 8 * k, r.y + r.h * 0.35f + 28 * k, r.w - 16 * k, 18 * k}, col(0x60, 0x60, 0x60),
           b.unit);
    } else {
      line(dl, fonts, 13 * k, true, {text.x, r.y + 6 * k, text.w, 18 * k}, col(0x30, 0x30, 0x30),
           what);
      line(dl, fonts, 11 * k, false, {text.x, r.y + 26 * k, text.w, 16 * k}, col(0x60, 0x60, 0x60),
           b.unit);
    }
  }
}

// `pointer` only affects the hover colours, and must be in the same units as `window`. The ad is
// painted first so that the consent form covers it.
void Overlays::paintModal(ImDrawList* dl, const Fonts& fonts, Vec2 window, Vec2 pointer) const {
  const float k = canvasScale({1280, 720}, window);
  if (ad_.fullScreen) {
    const ads::FullScreenPlaceholder& ad = *ad_.fullScreen;
    const FullScreenView v = adView();
    const FullScreenLayout l = fullScreenLayout(window);
    // An ad covers the game entirely.
    fillRect(dl, {0, 0, window.x, window.y}, col(0x14, 0x16, 0x1c));
    fillRect(dl, l.card, kindColour(ad.kind), 18 * k);
    const ScreenRect& c = l.card;
    line(dl, fonts, 44 * k, true, {c.x + 24 * k, c.y + c.h * 0.22f, c.w - 48 * k, 56 * k},
         col(255, 255, 255), v.heading);
    line(dl, fonts, 22 * k, false, {c.x + 24 * k, c.y + c.h * 0.22f + 70 * k, c.w - 48 * k, 30 * k},
         col(235, 240, 250), v.unit);
    line(dl, fonts, 22 * k, false, {c.x + 24 * k, c.y + c.h - 80 * k, c.w - 48 * k, 30 * k},
         col(235, 240, 250), v.status);
    const ScreenRect& b = l.close;
    // The button does not light up under the pointer until it can be used.
    const bool over = v.closable && b.contains(pointer);
    ImU32 face = !v.closable ? col(0x4a, 0x4d, 0x55)
                 : over      ? col(255, 255, 255)
                             : col(0xe6, 0xe8, 0xec);
    fillRect(dl, b, face, b.h * 0.5f);
    line(dl, fonts, 20 * k, true, b, v.closable ? col(0x14, 0x16, 0x1c) : col(0xb0, 0xb4, 0xbc),
         v.closeLabel);
  }
  if (consentShown()) {
    const ConsentLayout l = consentLayout(form_.choices.size(), window);
    // Half transparent, so the game or ad stays visible but dimmed behind the panel.
    fillRect(dl, {0, 0, window.x, window.y}, col(0, 0, 0, 150));
    fillRect(dl, l.panel, col(0xfa, 0xfa, 0xf7), 16 * k);
    line(dl, fonts, 30 * k, true, l.title, col(0x1b, 0x1f, 0x27), form_.title, false);
    const float size = 20 * k;
    // Given a wrap width, unlike line(), so a long message runs onto more lines instead of
    // shrinking.
    dl->AddText(fonts.pick(size, false), size, at(l.message.x, l.message.y), col(0x3a, 0x3f, 0x4a),
                form_.message.c_str(), nullptr, l.message.w);
    // The layout was made from form_.choices.size(), so button i belongs to choice i.
    for (size_t i = 0; i < l.buttons.size(); ++i) {
      const ScreenRect& r = l.buttons[i];
      const bool primary = form_.choices[i] == consent::ConsentChoice::Consent;
      const bool over = r.contains(pointer);
      ImU32 face = primary ? (over ? col(0x3b, 0x86, 0xf0) : col(0x1a, 0x73, 0xe8))
                           : (over ? col(0xd6, 0xda, 0xe0) : col(0xe4, 0xe7, 0xeb));
      fillRect(dl, r, face, 10 * k);
      line(dl, fonts, 20 * k, true, r, primary ? col(255, 255, 255) : col(0x1b, 0x1f, 0x27),
           consent::label(form_.choices[i]));
      // The ring sits 4 units outside the button, within the 16-unit gap between neighbours, and
      // stays at least 2 pixels thick in small windows.
      if (static_cast<int>(i) == consentFocus_) {
        const float g = 4 * k;
        dl->AddRect(at(r.x - g, r.y - g), at(r.x + r.w + g, r.y + r.h + g), kRing, 12 * k, 0,
                    std::max(2.0f, 4 * k));
      }
    }
  }
}

}  // namespace rt::desktop
