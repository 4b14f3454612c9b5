/*
 * Fills one tile from the table entry that CpID selects. On start it disables the image, then
 * shows a picture the table already has or fetches it, and requests the link only while that is
 * empty. Both results are written back into the entry, where other tiles with the same CpID can
 * find them. The routines look the entry up again after waiting instead of keeping a pointer from
 * before.
 */
#include "promo/LoadCp.h"

#include "platform/core/app.h"
#include "platform/core/log.h"
#include "platform/http/http.h"
#include "promo/cpManager.h"

// The sign of CpID is tested before the cast, since a negative value would turn into a huge index.
// The result points into the manager's vector, so it must not be held across a wait.
Links* LoadCp::entry() const {
  cpManager* manager = cpManager::instance.get();
  if (!manager || CpID < 0 || static_cast<size_t>(CpID) >= manager->_links.size()) return nullptr;
  return &manager->_links[static_cast<size_t>(CpID)];
}

void LoadCp::start() {
  if (rt::RawImage* image = YourRawImage.get())
    image->setEnabled(false);
  else
    rt::Log::error("LoadCp on \"" + gameObject().path() + "\": no YourRawImage");
  Links* game = entry();
  if (!game) {
    rt::Log::error("LoadCp on \"" + gameObject().path() + "\": no cross-promotion entry " +
                   std::to_string(CpID) + (cpManager::instance ? "" : " (no cpManager)"));
    return;
  }
  if (game->CpTexture)
    show(game->CpTexture);
  else
    startRoutine(fetchPicture());
  if (game->Link.empty()) startRoutine(fetchLink());
}

void LoadCp::show(const rt::TextureRef& picture) {
  rt::RawImage* image = YourRawImage.get();
  if (!image) return;
  // Set before the image is enabled, so the tile does not appear with an old texture.
  image->texture = picture;
  image->setEnabled(true);
  rt::GameObject& tile = image->gameObject();
  if (auto* button = tile.getComponent<rt::Button>())
    button->interactable = true;
  else
    rt::Log::error("LoadCp: \"" + tile.path() + "\" has no button");
  if (tile.childCount() > 0)
    tile.child(0)->setActive(true);
  else
    rt::Log::error("LoadCp: \"" + tile.path() + "\" has no decoration child");
}

rt::Routine LoadCp::fetchPicture() {
  auto request = rt::Http::get().getPicture(entry()->ImageUrl);
  co_await rt::untilDone(request);
  const rt::HttpResult& r = request->result();
  Links* game = entry();  // the manager may have gone while the request ran
  // A failed request or a body that is no picture leaves the image disabled, as start set it.
  if (r.connectionError || !r.picture || !game) co_return;
  game->CpTexture = r.picture;
  show(r.picture);
}

rt::Routine LoadCp::fetchLink() {
  auto request = rt::Http::get().getText(entry()->TextUrl);
  co_await rt::untilDone(request);
  const rt::HttpResult& r = request->result();
  Links* game = entry();
  if (r.connectionError || !game) co_return;
  rt::Log::debug(r.text);
  game->Link = r.text;
}

void LoadCp::OpenLink() {
  Links* game = entry();
  if (!game) return;
  rt::Log::debug("link is " + game->Link);
  // While the link is empty, a tap does nothing beyond the log line.
  if (!game->Link.empty()) rt::App::get().openUrl(game->Link);
}

RT_REFLECT(LoadCp, rt::Component) {
  t.field("CpID", &LoadCp::CpID);
  t.field("YourRawImage", &LoadCp::YourRawImage);
  t.op("OpenLink", &LoadCp::OpenLink);
}
