/*
 * Gives a keyboard or pad a way round the menus by picking one panel's buttons out of the laid-out
 * nodes and remembering which has the focus. focusPanel works from scratch on each call: it finds
 * the panel of the last pressable node, gathers that panel's pressable buttons and sorts them into
 * rows. Between calls UiFocus keeps handles to objects, not nodes, so the focus carries over to a
 * new layout. A FocusPanel points into the node vector it was made from and must not outlive or
 * survive a change to it.
 */
#include "platform/sdl/ui_focus.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "platform/core/game_object.h"
#include "platform/sdl/ui_input.h"

namespace rt::desktop {

namespace {

bool isCanvasRoot(const GameObject& o) {
  const Canvas* c = o.getComponent<Canvas>();
  return c && c->enabled();
}

// Climbs until the parent is an enabled canvas, nested ones included: under Canvas > Shop > Row >
// Buy, the button Buy gives Shop.
GameObject* panelOf(GameObject& o) {
  GameObject* p = &o;
  while (!isCanvasRoot(*p) && p->parent() && !isCanvasRoot(*p->parent())) p = p->parent();
  return p;
}

bool within(const GameObject& o, const GameObject* ancestor) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (p == ancestor) return true;
  return false;
}

Vec2 centre(const ScreenRect& r) {
  return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

// A press somewhere on the button would reach it: something drawn later may cover part of it, as
// long as the pointer can still get at the rest.
bool pressable(const std::vector<UiNode>& nodes, const UiNode& n) {
  // `n` must be an element of `nodes` itself, because handlerAt's answer is compared by address
  // and a copy would not match.
  if (!n.button || !n.button->interactable || n.rect.w <= 0 || n.rect.h <= 0) return false;
  constexpr float kAcross[] = {0.5f, 0.08f, 0.92f, 0.3f, 0.7f}, kDown[] = {0.5f, 0.12f, 0.88f};
  for (float fy : kDown)
    for (float fx : kAcross)
      if (UiInput::handlerAt(nodes, {n.rect.x + n.rect.w * fx, n.rect.y + n.rect.h * fy}) == &n)
        return true;
  return false;
}

void readingOrder(std::vector<const UiNode*>& buttons) {
  std::stable_sort(buttons.begin(), buttons.end(), [](const UiNode* a, const UiNode* b) {
    return centre(a->rect).y < centre(b->rect).y;
  });
  // A button whose centre lies within the upper half of a row's first button joins that row.
  size_t row = 0;
  // Runs one step past the end so that the last row gets its left-to-right sort too.
  for (size_t i = 1; i <= buttons.size(); ++i) {
    // Measured from the row's first button, not the previous one, so a staircase of buttons does
    // not chain into one row. With a first centre at 100 and a height of 40, a centre at 120 joins
    // and one at 121 starts a new row.
    bool ends = i == buttons.size() || centre(buttons[i]->rect).y > centre(buttons[row]->rect).y +
                                                                        buttons[row]->rect.h * 0.5f;
    if (!ends) continue;
    std::stable_sort(buttons.begin() + static_cast<std::ptrdiff_t>(row),
                     buttons.begin() + static_cast<std::ptrdiff_t>(i),
                     [](const UiNode* a, const UiNode* b) { return a->rect.x < b->rect.x; });
    row = i;
  }
}

int indexOf(const FocusPanel& p, const GameObject* o) {
  for (size_t i = 0; i < p.buttons.size(); ++i)
    if (p.buttons[i]->object == o) return static_cast<int>(i);
  return -1;
}

// The nearest button whose centre lies the given way from the current one; a button straight in
// line beats a closer one off to the side.
int nearestToward(const FocusPanel& p, int from, FocusMove m) {
  const Vec2 c = centre(p.buttons[static_cast<size_t>(from)]->rect);
  int best = -1;
  float bestScore = 0;
  for (size_t i = 0; i < p.buttons.size(); ++i) {
    if (static_cast<int>(i) == from) continue;
    const Vec2 d = centre(p.buttons[i]->rect) - c;
    float along = 0, aside = 0;
    switch (m) {
      case FocusMove::Up:
        along = -d.y, aside = d.x;
        break;
      case FocusMove::Down:
        along = d.y, aside = d.x;
        break;
      case FocusMove::Left:
        along = -d.x, aside = d.y;
        break;
      case FocusMove::Right:
        along = d.x, aside = d.y;
        break;
      default:
        return -1;
    }
    // Skips what lies behind or level with the current button, so Down cannot pick a neighbour in
    // the same row.
    if (along <= 1) continue;
    // Lowest wins: a button 100 ahead in line scores 100 and beats one 60 ahead but 30 aside,
    // which scores 120.
    const float score = along + 2 * std::fabs(aside);
    if (best < 0 || score < bestScore) best = static_cast<int>(i), bestScore = score;
  }
  return best;
}

}  // namespace

FocusPanel focusPanel(const std::vector<UiNode>& nodes) {
  FocusPanel out;
  GameObject* top = nullptr;
  // Nodes come in drawing order, so the last match is the one on top.
  for (const UiNode& n : nodes)
    if (pressable(nodes, n)) top = panelOf(*n.object);
  if (!top) return out;
  out.panel = top;
  for (const UiNode& n : nodes) {
    if (!within(*n.object, top)) continue;
    // A press area counts here even when something covers it; buttons have to be pressable.
    if (n.press) out.driving = true;
    if (pressable(nodes, n)) out.buttons.push_back(&n);
  }
  readingOrder(out.buttons);
  return out;
}

namespace {

// "Close", "CloseWindowButton", "NoButton": the word alone or followed by another word, so that a
// "Backdrop" or a "Notice" is not taken for one.
bool namedLike(std::string_view name, std::string_view word) {
  // The size test comes first so that the character after the word is read only when there is one.
  return name.starts_with(word) && (name.size() == word.size() ||
                                    std::isupper(static_cast<unsigned char>(name[word.size()])));
}

}  // namespace

const UiNode* backButton(const FocusPanel& panel) {
  constexpr std::string_view kExact[] = {"BackButton", "CloseButton", "NoButton"};
  // Names are the outer loop, so a "BackButton" low on the panel still beats a "NoButton" above
  // it.
  for (std::string_view name : kExact)
    for (const UiNode* n : panel.buttons)
      if (n->object->name() == name) return n;
  for (std::string_view word : {"Back", "Close", "No"})
    for (const UiNode* n : panel.buttons)
      if (namedLike(n->object->name(), word)) return n;
  return nullptr;
}

void UiFocus::sync(const std::vector<UiNode>& nodes) {
  FocusPanel p = focusPanel(nodes);
  if (p.panel != panel_.get()) {
    // Only a change of panel hides the ring, so one that move() brings up while driving stays
    // through later syncs.
    if (p.driving) shown_ = false;
    panel_ = p.panel;
  }
  if (indexOf(p, object_.get()) < 0)
    object_ = p.buttons.empty() ? nullptr : p.buttons.front()->object;
}

bool UiFocus::move(const std::vector<UiNode>& nodes, FocusMove m) {
  sync(nodes);
  FocusPanel p = focusPanel(nodes);
  if (p.buttons.empty()) return false;
  const int n = static_cast<int>(p.buttons.size());
  int at = indexOf(p, object_.get());
  if (!shown_ || at < 0) {
    // The first move after hiding only reveals the ring, at an end of the order, and takes no
    // step.
    at = m == FocusMove::Previous ? n - 1 : 0;
  } else if (m == FocusMove::Next) {
    at = (at + 1) % n;
  } else if (m == FocusMove::Previous) {
    // Adding n keeps the remainder from going negative: from 0 of 3, (0 + 3 - 1) % 3 gives 2.
    at = (at + n - 1) % n;
  } else if (int to = nearestToward(p, at, m); to >= 0) {
    at = to;
  } else {
    const bool forward = m == FocusMove::Down || m == FocusMove::Right;
    at = std::clamp(at + (forward ? 1 : -1), 0, n - 1);
  }
  object_ = p.buttons[static_cast<size_t>(at)]->object;
  shown_ = true;
  return true;
}

bool UiFocus::press(const std::vector<UiNode>& nodes) {
  const UiNode* n = focused(nodes);
  return n && n->button->click();
}

bool UiFocus::back(const std::vector<UiNode>& nodes) {
  const UiNode* n = backButton(focusPanel(nodes));
  return n && n->button->click();
}

const UiNode* UiFocus::focused(const std::vector<UiNode>& nodes) const {
  if (!shown_) return nullptr;
  FocusPanel p = focusPanel(nodes);
  int at = indexOf(p, object_.get());
  // Falls back to the same button sync() would choose, without changing the stored focus.
  if (at < 0) return p.buttons.empty() ? nullptr : p.buttons.front();
  return p.buttons[static_cast<size_t>(at)];
}

}  // namespace rt::desktop
