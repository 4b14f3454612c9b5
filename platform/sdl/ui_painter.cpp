/*
 * Turns laid-out UI nodes into ImGui draw-list primitives, without using ImGui widgets. paint
 * walks the nodes in their given order, so later nodes cover earlier ones, and within a node the
 * background comes first and the label last. The free helpers pack colours, wrap and align text
 * and build the radial sweep, while the members pick a look from the state of a node's component.
 * The painter holds just its references to the fonts and the texture cache, so a frame's look
 * comes from the arguments. The focus ring and the help panel are separate calls that append to
 * the list they are given, so on the same list they go after paint to lie on top.
 */
#include "platform/sdl/ui_painter.h"

#include <imgui.h>
#include <imgui_internal.h>  // ImDrawListSharedData::TexUvWhitePixel for the radial fill

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/core/game_object.h"
#include "platform/sdl/controls.h"

namespace rt::desktop {

namespace {

// Channels are clamped before packing, so an over-bright value cannot spill into its neighbour's
// byte. The extra alpha multiplies the colour's own: 0.5 with 0.22 gives 0.11, packed as 28.
ImU32 rgba(Color c, float alpha = 1.0f) {
  auto ch = [](float v) { return static_cast<int>(std::lround(clamp01(v) * 255.0f)); };
  return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a * alpha));
}

// A channel-by-channel tint: white leaves the other colour as it was.
Color times(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Color shade(Color c, float k) {
  return {c.r * k, c.g * k, c.b * k, c.a};
}

// Moves each channel the fraction k of the way to 1, so 0.5 with k = 0.12 becomes 0.56 and a full
// channel stays full. Alpha is kept.
Color lighten(Color c, float k) {
  return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}

// How a control that cannot be used looks: washed out towards grey, half see-through.
Color greyed(Color c) {
  // The weights add up to 1, so a grey keeps its level. Pure red has l = 0.3, which takes its red
  // from 1 to 0.51 and its green and blue from 0 to 0.21.
  float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  auto mix = [&](float v) { return v + (l - v) * 0.7f; };
  return {mix(c.r), mix(c.g), mix(c.b), c.a * 0.55f};
}

ImVec2 at(float x, float y) {
  return {x, y};
}

// ImGui carries a texture as an opaque id. The GL name is widened to pointer size first, and
// whoever draws the list has to cast it back the same way.
ImTextureID tex(GLuint id) {
  return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(id));
}

constexpr Color kAccent{0.16f, 0.56f, 0.98f, 1};
constexpr Color kTrack{0, 0, 0, 0.28f};

// Text in a rectangle: wrapped at its width, each line aligned (-1 left, 0 centre, 1 right), the
// block centred vertically.
void text(ImDrawList* dl, ImFont* font, float size, const ScreenRect& r, ImU32 col,
          const std::string& s, int align) {
  if (s.empty() || size <= 0) return;
  // The word-wrap call takes a scale relative to the font's baked size, not a size in pixels.
  const float scale = size / font->FontSize;
  std::vector<std::pair<const char*, const char*>> lines;
  const char* p = s.data();
  const char* end = p + s.size();
  // The test includes the end so that text closing with a newline still gets its last, empty line:
  // "a" plus a newline makes two lines.
  while (p <= end) {
    const char* nl = std::find(p, end, '\n');
    // An empty range keeps the height of a blank line.
    if (p == nl) lines.push_back({p, p});
    while (p < nl) {
      const char* brk = r.w > 0 ? font->CalcWordWrapPositionA(scale, p, nl, r.w) : nl;
      // When not even one character fits, the wrap position may not advance. Taking the rest of
      // the line then keeps the loop from running forever.
      if (brk <= p) brk = nl;
      lines.push_back({p, brk});
      // The spaces at a break are skipped below, so the next line starts on a word and alignment
      // is not thrown off.
      p = brk;
      while (p < nl && *p == ' ') ++p;
    }
    if (nl == end) break;
    p = nl + 1;
  }
  const float lineH = size * 1.12f;
  // Three lines at size 20 are 22.4 apart and 67.2 high, so in a height of 100 they start 16.4
  // down. A block taller than the rectangle spills equally above and below.
  float y = r.y + (r.h - lineH * static_cast<float>(lines.size())) * 0.5f;
  for (auto [b, e] : lines) {
    float w = font->CalcTextSizeA(size, FLT_MAX, 0, b, e).x;
    float x = align < 0 ? r.x : align > 0 ? r.x + r.w - w : r.x + (r.w - w) * 0.5f;
    // Whole pixels keep the glyphs sharp. Half of the spare line height goes above the text.
    dl->AddText(font, size, at(std::round(x), std::round(y + (lineH - size) * 0.5f)), col, b, e);
    y += lineH;
  }
}

// The part of a rectangle swept clockwise from twelve o'clock, as a fan from its centre; with a
// texture, the picture shows through the same shape.
void radial(ImDrawList* dl, const ScreenRect& r, float amount, ImU32 col, GLuint texture) {
  if (amount <= 0 || r.w <= 0 || r.h <= 0) return;
  const float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f, hw = r.w * 0.5f, hh = r.h * 0.5f;
  // With y pointing down, growing angles turn clockwise and -kPi / 2 points up. An amount of 0.25
  // therefore ends at angle 0, three o'clock.
  const float a0 = -kPi * 0.5f, a1 = a0 + 2 * kPi * clamp01(amount);
  std::vector<float> angles;
  const int steps = std::max(2, static_cast<int>(96 * amount));
  for (int i = 0; i <= steps; ++i) angles.push_back(a0 + (a1 - a0) * static_cast<float>(i) / steps);
  // The corners, so the sweep keeps them square.
  const float corner = std::atan2(hh, hw);
  // The top left corner comes up twice in a full sweep, as kPi + corner and as -kPi + corner plus
  // a turn. The repeated angle only adds a triangle with practically no area.
  for (float c : {-kPi + corner, -corner, corner, kPi - corner, kPi + corner})
    for (float k = c; k < a1; k += 2 * kPi)
      if (k > a0) angles.push_back(k);
  // The corners were appended after the even steps; in order, neighbouring angles bound one
  // triangle each.
  std::sort(angles.begin(), angles.end());
  auto edge = [&](float a) {
    float c = std::cos(a), s = std::sin(a);
    // The ray from the centre leaves through whichever side it meets first. With hw = 50 and hh =
    // 20, angle 0 gives t = 50, and the guard keeps the sine of 0 from being divided by.
    float t = std::min(std::fabs(c) > 1e-6f ? hw / std::fabs(c) : FLT_MAX,
                       std::fabs(s) > 1e-6f ? hh / std::fabs(s) : FLT_MAX);
    return ImVec2(cx + c * t, cy + s * t);
  };
  // Plain triangles sample the atlas's white pixel, so the vertex colour comes out unchanged.
  const ImVec2 white = dl->_Data->TexUvWhitePixel;
  auto uv = [&](ImVec2 p) {
    return texture ? ImVec2((p.x - r.x) / r.w, (p.y - r.y) / r.h) : white;
  };
  // The texture has to change before the reservation, because PrimReserve counts its indices into
  // the current draw command.
  if (texture) dl->PushTextureID(tex(texture));
  const int tris = static_cast<int>(angles.size()) - 1;
  // The reservation must match what the loop writes exactly: three vertices and three indices a
  // triangle, with none shared.
  dl->PrimReserve(tris * 3, tris * 3);
  for (int i = 0; i < tris; ++i) {
    ImVec2 c(cx, cy), p = edge(angles[i]), q = edge(angles[i + 1]);
    // Read after PrimReserve, which may restart the numbering, and before the vertex writes, which
    // advance it.
    auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
    dl->PrimWriteVtx(c, uv(c), col);
    dl->PrimWriteVtx(p, uv(p), col);
    dl->PrimWriteVtx(q, uv(q), col);
    dl->PrimWriteIdx(base);
    dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + 1));
    dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + 2));
  }
  if (texture) dl->PopTextureID();
}

// Any other name means centred.
int alignmentOf(const std::string& a) {
  if (a == "left") return -1;
  if (a == "right") return 1;
  return 0;
}

}  // namespace

void UiPainter::picture(ImDrawList* dl, const UiNode& n, Color color, const TextureRef& sprite) {
  const ScreenRect& r = n.rect;
  if (color.a <= 0 || r.w <= 0 || r.h <= 0) return;
  ImVec2 p0 = at(r.x, r.y), p1 = at(r.x + r.w, r.y + r.h);
  // An id of 0 means there is no picture to show, and the rectangle is filled with the plain
  // colour instead.
  if (GLuint id = textures_.get(sprite))
    dl->AddImage(tex(id), p0, p1, {0, 0}, {1, 1}, rgba(color));
  else
    dl->AddRectFilled(p0, p1, rgba(color));
}

// Expects n.fill to be set, which paint checks. Radial fills sweep a picture or draw a ring; the
// others cut both the rectangle and the picture to the filled part.
void UiPainter::fill(ImDrawList* dl, const UiNode& n) {
  const FillImage& f = *n.fill;
  const ScreenRect& r = n.rect;
  float amount = f.fillAmount();
  if (amount <= 0 || f.color.a <= 0) return;
  GLuint id = textures_.get(f.sprite);
  ImU32 col = rgba(f.color);
  if (f.direction == "radial") {
    if (id) {
      radial(dl, r, amount, col, id);  // the picture's own shape shows the sweep
    } else {
      // Without a picture a gauge is a ring, filled clockwise from twelve o'clock over a faint
      // track of the whole circle.
      float thick = std::max(2.0f, std::min(r.w, r.h) * 0.16f);
      // The stroke straddles its radius, so half the thickness is taken off to keep it inside. A
      // side of 100 gives thickness 16 and radius 42, with the outer edge at 50.
      float radius = std::min(r.w, r.h) * 0.5f - thick * 0.5f;
      ImVec2 c = at(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
      // A segment every 4 pixels or so of the circle: round at any size, cheap when small.
      int around = std::clamp(static_cast<int>(2 * kPi * radius / 4), 12, 96);
      dl->AddCircle(c, radius, rgba(f.color, 0.22f), around, thick);
      float a0 = -kPi * 0.5f;
      // The arc gets its share of the circle's segments, so it follows the track: half of 96 is
      // 48.
      dl->PathArcTo(c, radius, a0, a0 + 2 * kPi * amount,
                    std::max(3, static_cast<int>(static_cast<float>(around) * amount)));
      dl->PathStroke(col, 0, thick);
    }
    return;
  }
  // Any direction other than radial and vertical is treated as horizontal. A vertical bar at y =
  // 10 with height 100 and amount 0.3 covers 80 to 110.
  bool vertical = f.direction == "vertical";
  // Horizontal bars grow from the left, vertical ones from the bottom.
  ImVec2 p0 = vertical ? at(r.x, r.y + r.h * (1 - amount)) : at(r.x, r.y);
  ImVec2 p1 = vertical ? at(r.x + r.w, r.y + r.h) : at(r.x + r.w * amount, r.y + r.h);
  if (id) {
    // The picture is cropped by the same fraction as the rectangle, so it is uncovered rather than
    // squeezed: at 0.3 a vertical bar shows v from 0.7 to 1.
    ImVec2 uv0 = vertical ? ImVec2(0, 1 - amount) : ImVec2(0, 0);
    ImVec2 uv1 = vertical ? ImVec2(1, 1) : ImVec2(amount, 1);
    dl->AddImage(tex(id), p0, p1, uv0, uv1, col);
  } else {
    dl->AddRectFilled(p0, p1, col);
  }
}

void UiPainter::button(ImDrawList* dl, const UiNode& n, bool hover, bool pressed) {
  const Button& b = *n.button;
  Color base = n.image ? times(n.image->color, b.color) : b.color;
  // The order sets the priority: a button that cannot be used ignores press and hover, and a press
  // wins over hover.
  if (!b.interactable)
    base = greyed(base);
  else if (pressed)
    base = shade(base, 0.78f);
  else if (hover)
    base = lighten(base, 0.12f);
  if (n.image && textures_.get(n.image->sprite)) {
    // The button's own picture carries its look; the state only tints it.
    picture(dl, n, base, n.image->sprite);
    return;
  }
  // A disabled button is drawn flat, without the lip that invites a press.
  face(dl, n, base, pressed || !b.interactable);
}

void UiPainter::face(ImDrawList* dl, const UiNode& n, Color base, bool sunk) {
  if (base.a <= 0) return;
  const ScreenRect& r = n.rect;
  // A rounded face over a darker lip that it sinks into when pressed.
  float round = std::min(r.h * 0.25f, 12 * n.scale);
  // At scale 1 the lip starts 3 pixels lower than the face and ends 3 pixels below it. Sunk, both
  // rectangles are the same and the face covers the lip.
  float lip = sunk ? 0 : std::max(1.0f, 3 * n.scale);
  dl->AddRectFilled(at(r.x, r.y + lip), at(r.x + r.w, r.y + r.h), rgba(shade(base, 0.7f)), round);
  dl->AddRectFilled(at(r.x, r.y), at(r.x + r.w, r.y + r.h - lip), rgba(base), round);
}

void UiPainter::slider(ImDrawList* dl, const UiNode& n) {
  const Slider& s = *n.slider;
  const ScreenRect& r = n.rect;
  float t = clamp01(s.normalizedValue());
  // The longer side sets the direction, and a square counts as horizontal. At 200 by 20 the track
  // is 6 thick and the knob's radius is 9. Its centre travels the whole length, so it overhangs at
  // both ends.
  bool horizontal = r.w >= r.h;
  float thick = std::max(4.0f, (horizontal ? r.h : r.w) * 0.3f);
  float knob = (horizontal ? r.h : r.w) * 0.45f;
  if (horizontal) {
    float cy = r.y + r.h * 0.5f, x = r.x + r.w * t;
    dl->AddRectFilled(at(r.x, cy - thick / 2), at(r.x + r.w, cy + thick / 2), rgba(kTrack), thick);
    dl->AddRectFilled(at(r.x, cy - thick / 2), at(x, cy + thick / 2), rgba(kAccent), thick);
    // The shadow lies slightly lower and is drawn before the knob, which leaves just its rim
    // showing.
    dl->AddCircleFilled(at(x, cy + 1.5f * n.scale), knob, rgba({0, 0, 0, 0.25f}));
    dl->AddCircleFilled(at(x, cy), knob, rgba(Color::white()));
    dl->AddCircle(at(x, cy), knob, rgba({0.6f, 0.62f, 0.66f, 1}), 0, 1.2f * n.scale);
  } else {
    // Screen y grows downwards, so the value is turned round to put 0 at the bottom.
    float cx = r.x + r.w * 0.5f, y = r.y + r.h * (1 - t);
    dl->AddRectFilled(at(cx - thick / 2, r.y), at(cx + thick / 2, r.y + r.h), rgba(kTrack), thick);
    dl->AddRectFilled(at(cx - thick / 2, y), at(cx + thick / 2, r.y + r.h), rgba(kAccent), thick);
    dl->AddCircleFilled(at(cx, y + 1.5f * n.scale), knob, rgba({0, 0, 0, 0.25f}));
    dl->AddCircleFilled(at(cx, y), knob, rgba(Color::white()));
    dl->AddCircle(at(cx, y), knob, rgba({0.6f, 0.62f, 0.66f, 1}), 0, 1.2f * n.scale);
  }
}

void UiPainter::scrollBar(ImDrawList* dl, const UiNode& n) {
  const ScreenRect& r = n.rect;
  // Half the shorter side gives fully round ends.
  float round = std::min(r.w, r.h) * 0.5f;
  dl->AddRectFilled(at(r.x, r.y), at(r.x + r.w, r.y + r.h), rgba({0, 0, 0, 0.15f}), round);
  ScreenRect h = scrollHandleRect(*n.scroll, r);
  dl->AddRectFilled(at(h.x, h.y), at(h.x + h.w, h.y + h.h), rgba({0.3f, 0.33f, 0.38f, 0.85f}),
                    round);
}

void UiPainter::textInput(ImDrawList* dl, const UiNode& n, const UiInput& input, double time) {
  const TextInput& ti = *n.input;
  const ScreenRect& r = n.rect;
  // Focus is decided by address: the very component being edited, not one with equal text.
  bool focused = input.focused() == &ti;
  float round = 5 * n.scale;
  dl->AddRectFilled(at(r.x, r.y), at(r.x + r.w, r.y + r.h), rgba(Color::white()), round);
  dl->AddRect(at(r.x, r.y), at(r.x + r.w, r.y + r.h),
              rgba(focused ? kAccent : Color{0.68f, 0.7f, 0.74f, 1}), round, 0,
              (focused ? 2.0f : 1.2f) * n.scale);
  // While focused, the text shown is the one being edited in UiInput rather than the component's
  // own.
  const std::string& value = focused ? input.editText() : ti.text();
  bool empty = value.empty();
  float size = std::clamp(r.h * 0.5f, 8.0f, 96.0f);
  ImFont* font = fonts_.pick(size, false);
  float pad = 10 * n.scale;
  // The width stops at 0 when the padding takes up more than the field.
  ScreenRect inner{r.x + pad, r.y, std::max(r.w - 2 * pad, 0.0f), r.h};
  float width = empty ? 0 : font->CalcTextSizeA(size, FLT_MAX, 0, value.c_str()).x;
  // Long text scrolls left so the caret stays in sight.
  float shift = focused ? std::min(0.0f, inner.w - width - 2) : 0.0f;
  // The extra pixel on each side leaves room for a caret at the very edge. The push must be
  // matched by the pop below, or later nodes would be clipped too.
  dl->PushClipRect(at(inner.x - 1, r.y), at(inner.x + inner.w + 1, r.y + r.h), true);
  float y = r.y + (r.h - size) * 0.5f;
  if (!empty)
    dl->AddText(font, size, at(inner.x + shift, y), rgba({0.1f, 0.11f, 0.13f, 1}), value.c_str());
  else if (!focused && !ti.placeholder.empty())
    dl->AddText(font, size, at(inner.x, y), rgba({0.55f, 0.57f, 0.6f, 1}), ti.placeholder.c_str());
  // The caret shows for the first half of each 1.06 second cycle.
  if (focused && std::fmod(time, 1.06) < 0.53) {
    float x = inner.x + shift + width + 1;
    dl->AddLine(at(x, y), at(x, y + size), rgba({0.1f, 0.11f, 0.13f, 1}), 1.5f * n.scale);
  }
  dl->PopClipRect();
}

void UiPainter::label(ImDrawList* dl, const UiNode& n) {
  const Label& l = *n.label;
  if (l.text.empty() || l.color.a <= 0) return;
  // The minimum applies before scaling, so a font size of 0 or less still gives a positive size at
  // any positive scale.
  float size = std::max(l.fontSize, 1.0f) * n.scale;
  text(dl, fonts_.pick(size, l.bold), size, n.rect, rgba(l.color), l.text,
       alignmentOf(l.alignment));
}

void UiPainter::paint(const std::vector<UiNode>& nodes, const UiInput& input, ImDrawList* dl,
                      double time) {
  // Looked up once for the whole frame, so at most one node can look hovered.
  const UiNode* hover = UiInput::handlerAt(nodes, input.pointer());
  for (const UiNode& n : nodes) {
    // A turned element is drawn as usual, and then its new vertices are turned.
    const int firstVertex = dl->VtxBuffer.Size;
    // The chain draws one background at most: a button paints its own image, so the plain image
    // branch must not run for it as well.
    if (n.button) {
      bool over = hover == &n;
      // The press shows only while the pointer is still over the button it began on.
      bool pressed = input.pressedObject() == n.object && over;
      // Hover is held back while the pointer is down, so dragging across other buttons does not
      // light them.
      button(dl, n, over && !input.pointerHeld(), pressed);
    } else if (n.image && n.press && !textures_.get(n.image->sprite)) {
      // A pedal is held rather than clicked: it looks like a button, sunk while held, by the
      // pointer or by its key or pad button.
      bool held = input.pressedObject() == n.object || n.press->pressed();
      // Unlike a button, a pedal stays sunk when the pointer slides off it during the press.
      face(dl, n, held ? shade(n.image->color, 0.78f) : n.image->color, held);
    } else if (n.image) {
      picture(dl, n, n.image->color, n.image->sprite);
    }
    // These are independent of one another: a node with several gets them all, stacked in this
    // order.
    if (n.raw) picture(dl, n, n.raw->color, n.raw->texture);
    if (n.fill) fill(dl, n);
    if (n.slider) slider(dl, n);
    if (n.scroll) scrollBar(dl, n);
    if (n.input) textInput(dl, n, input, time);
    if (n.label) label(dl, n);
    if (n.turned)
      for (int i = firstVertex; i < dl->VtxBuffer.Size; ++i) {
        // Vertices are reached by index because the buffer may have moved as it grew.
        ImVec2& p = dl->VtxBuffer[i].pos;
        Vec2 q = n.turn.apply({p.x, p.y});
        p = {q.x, q.y};
      }
  }
}

void UiPainter::paintFocus(ImDrawList* dl, const UiNode& n, double time) {
  const ScreenRect& r = n.rect;
  const float gap = 5 * n.scale, thick = std::max(2.0f, 4 * n.scale);
  // The face's own rounding plus the gap, so the ring runs parallel to the button's corners.
  const float round = std::min(r.h * 0.25f, 12 * n.scale) + gap;
  // A dark rim under the bright ring keeps it visible on light and dark buttons alike; a slow
  // pulse tells it apart from the buttons' own outlines.
  const float pulse = 0.85f + 0.15f * static_cast<float>(std::sin(time * 5.0));
  ImVec2 p0 = at(r.x - gap, r.y - gap), p1 = at(r.x + r.w + gap, r.y + r.h + gap);
  // At scale 1 the rim is 7 wide under a ring of 4, so 1.5 pixels of dark show on either side.
  dl->AddRect(p0, p1, rgba({0, 0, 0, 0.55f}), round, 0, thick + 3 * n.scale);
  dl->AddRect(p0, p1, rgba({1.0f, 0.78f, 0.12f, pulse}), round, 0, thick);
}

void UiPainter::paintHelp(ImDrawList* dl, Vec2 window) {
  // The tighter window side decides: 1 at 1280 by 720, 1.5 at 1920 by 1080, and never below 0.75,
  // so the text stays readable in small windows.
  const float k = std::max(0.75f, std::min(window.x / 1280.0f, window.y / 720.0f));
  const float row = 27 * k, size = 19 * k;
  const float w = 800 * k;
  // One row for each binding and menu line, plus 3.2 for the title, the analogue line and the
  // margins. The steps of ty below must stay in keeping with this sum or the text leaves the
  // panel.
  const float h = row * (kKeyBindings + 3.2f + static_cast<float>(kMenuHelp.size()));
  const float x = (window.x - w) * 0.5f, y = (window.y - h) * 0.5f;
  dl->AddRectFilled(at(0, 0), at(window.x, window.y), rgba({0, 0, 0, 0.35f}));
  dl->AddRectFilled(at(x, y), at(x + w, y + h), rgba({0.09f, 0.11f, 0.15f, 0.94f}), 14 * k);
  ImFont* bold = fonts_.pick(size, true);
  ImFont* regular = fonts_.pick(size, false);
  ImFont* title = fonts_.pick(26 * k, true);
  const ImU32 white = rgba({0.95f, 0.96f, 0.98f, 1}), key = rgba({1.0f, 0.82f, 0.3f, 1}),
              dim = rgba({0.62f, 0.66f, 0.72f, 1});
  dl->AddText(title, 26 * k, at(x + 24 * k, y + 14 * k), white, "Keys");
  float ty = y + row * 1.6f;
  for (const KeyBinding& b : kKeyMap) {
    dl->AddText(bold, size, at(x + 24 * k, ty), key, b.keys);
    dl->AddText(regular, size, at(x + 220 * k, ty), white, b.what);
    // An empty pad name leaves the third column blank.
    if (*b.padName) dl->AddText(regular, size, at(x + 480 * k, ty), dim, b.padName);
    ty += row;
  }
  dl->AddText(regular, size * 0.9f, at(x + 24 * k, ty + row * 0.3f), dim, kPadAnalogueHelp);
  ty += row * 1.1f;
  for (const char* line : kMenuHelp) {
    dl->AddText(regular, size * 0.9f, at(x + 24 * k, ty + row * 0.3f), dim, line);
    ty += row;
  }
}

}  // namespace rt::desktop
