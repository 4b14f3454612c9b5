/*
 * Sends requests through the browser and turns each outcome into one completed HttpRequest. submit
 * resolves the address first: refusals and local files are answered through the queue, and network
 * addresses become a Transfer held in inFlight_ under its fetch. The browser's callbacks find that
 * Transfer through userData and end in finish, which builds the result, releases the fetch and
 * queues the answer. Whoever removes the map entry must also deliver, or the waiting routine never
 * wakes.
 */
#include "platform/http/web_http_client.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>
#include <fstream>

#include "platform/core/log.h"
#include "platform/core/value.h"
#include "platform/http/http_address.h"
#include "platform/http/picture_decode.h"

namespace rt {

// No libcurl in the browser: addresses with a scheme are read by the game's own parser.
HttpTarget addressWithScheme(std::string_view address, const HttpSettings& settings) {
  return readSchemeAddress(address, settings);
}

// What the callbacks need to know about one fetch. The map owns it while the fetch is in flight;
// tooLarge tells finish why it was called, and aborting makes the success and error callbacks do
// nothing during a deliberate close.
struct WebHttpClient::Transfer {
  WebHttpClient* client = nullptr;
  HttpRequestRef request;
  std::string url;
  bool picture = false;
  bool tooLarge = false;
  bool aborting = false;
};

namespace {

std::string inQuotes(const std::string& url) {
  return Value(url).toString();
}

long deadlineMs(const HttpSettings& s, bool picture) {
  return picture ? s.pictureDeadlineMs : s.textDeadlineMs;
}

}  // namespace

WebHttpClient::WebHttpClient(MainThreadQueue& queue, HttpSettings settings)
    : queue_(queue), settings_(std::move(settings)) {}

WebHttpClient::~WebHttpClient() {
  while (!inFlight_.empty()) {
    emscripten_fetch_t* fetch = inFlight_.begin()->first;
    // The request is copied out first, because abort destroys the Transfer that holds it. abort
    // also removes the map entry, which is what lets this loop end.
    HttpRequestRef request = inFlight_.begin()->second->request;
    abort(fetch);
    deliver(std::move(request), {});
  }
}

HttpRequestRef WebHttpClient::submit(std::string url, bool picture) {
  auto request = std::make_shared<HttpRequest>(url);
  const HttpTarget target = resolveHttpTarget(url, settings_);
  if (target.kind == HttpTarget::Kind::Refused) {
    Log::error("GET " + inQuotes(url) + " refused: " + target.reason);
    deliver(request, {});
    return request;
  }
  if (target.kind == HttpTarget::Kind::LocalFile) {
    // The game's files are in the page's memory: read at once, answered in the next frame.
    deliver(request, readLocal(url, picture, target));
    return request;
  }
  auto transfer = std::make_unique<Transfer>();
  transfer->client = this;
  transfer->request = request;
  transfer->url = url;
  transfer->picture = picture;
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(deadlineMs(settings_, picture));
  attr.onsuccess = &WebHttpClient::onSuccess;
  attr.onerror = &WebHttpClient::onError;
  attr.onprogress = &WebHttpClient::onProgress;
  // Moving the unique_ptr into the map later does not move the Transfer, so this raw pointer stays
  // good until abort frees it.
  attr.userData = transfer.get();
  emscripten_fetch_t* fetch = emscripten_fetch(&attr, target.url.c_str());
  if (!fetch) {
    Log::error("GET " + inQuotes(url) + " failed: the browser could not start it");
    deliver(request, {});
    return request;
  }
  inFlight_.emplace(fetch, std::move(transfer));
  return request;
}

void WebHttpClient::onSuccess(emscripten_fetch_t* fetch) {
  auto* t = static_cast<Transfer*>(fetch->userData);
  if (!t->aborting) t->client->finish(fetch, true);
}

void WebHttpClient::onError(emscripten_fetch_t* fetch) {
  auto* t = static_cast<Transfer*>(fetch->userData);
  // A status from a server is an answer, its body like any other; 0 is no answer at all.
  const bool answered = fetch->status >= 100 && fetch->status < 600;
  // A 404 arrives through this callback too and is passed on as answered, with its status and
  // body; status 0 becomes a connection error.
  if (!t->aborting) t->client->finish(fetch, answered);
}

void WebHttpClient::onProgress(emscripten_fetch_t* fetch) {
  auto* t = static_cast<Transfer*>(fetch->userData);
  const uint64_t limit = t->client->settings_.maxBodyBytes;
  // The length the server announced, or what has come so far: one byte over and it is given up.
  if (fetch->totalBytes > limit || fetch->dataOffset + fetch->numBytes > limit) {
    // Set before finish, which would otherwise log this as a missing answer.
    t->tooLarge = true;
    t->client->finish(fetch, false);
  }
}

void WebHttpClient::finish(emscripten_fetch_t* fetch, bool answered) {
  auto it = inFlight_.find(fetch);
  // A fetch that was already finished or aborted is no longer in the map, so a request cannot be
  // completed twice from here.
  if (it == inFlight_.end()) return;
  Transfer& t = *it->second;
  HttpResult result;
  // The size is tested again on completion, so the limit does not depend on a progress callback
  // having seen the last bytes.
  if (t.tooLarge || (answered && fetch->numBytes > settings_.maxBodyBytes)) {
    Log::error("GET " + inQuotes(t.url) + " failed: the body is over " +
               std::to_string(settings_.maxBodyBytes) + " bytes");
  } else if (answered) {
    result.connectionError = false;
    result.status = fetch->status;
    // The body is copied because abort below closes the fetch and frees its data.
    std::string body(fetch->data ? fetch->data : "", fetch->data ? fetch->numBytes : 0);
    answer(t.url, t.picture, std::move(body), result);
  } else {
    Log::debug("GET " + inQuotes(t.url) + " failed: no answer (" + fetch->statusText +
               "); its deadline is " + std::to_string(deadlineMs(settings_, t.picture)) + " ms");
  }
  // Keeps the request alive past abort, after which t refers to a destroyed Transfer.
  HttpRequestRef request = t.request;
  abort(fetch);
  deliver(std::move(request), std::move(result));
}

// The browser's request is stopped (a finished one is only freed), so nothing of it comes back.
void WebHttpClient::abort(emscripten_fetch_t* fetch) {
  auto it = inFlight_.find(fetch);
  if (it == inFlight_.end()) return;
  // Held in a local until the function ends: stopping the fetch can call back into onError, which
  // still reads the Transfer through userData.
  std::unique_ptr<Transfer> transfer = std::move(it->second);
  inFlight_.erase(it);
  transfer->aborting = true;
  if (fetch->readyState != 4) {
    EM_ASM(
        {
          var xhr = Fetch.xhrs[$0 - 1];
          if (xhr) xhr.abort();
        },
        fetch->id);
  }
  emscripten_fetch_close(fetch);
}

HttpResult WebHttpClient::readLocal(const std::string& url, bool picture,
                                    const HttpTarget& target) const {
  HttpResult result;
  std::ifstream in(target.file, std::ios::binary);
  std::string body;
  char chunk[16 * 1024];
  // Reading goes on while the size is at most the limit, so a larger file passes it by no more
  // than one chunk and is caught below without being read whole.
  while (in && body.size() <= settings_.maxBodyBytes) {
    in.read(chunk, sizeof chunk);
    body.append(chunk, static_cast<size_t>(in.gcount()));
  }
  if (body.size() > settings_.maxBodyBytes) {
    Log::error("GET " + inQuotes(url) + " failed: the body is over " +
               std::to_string(settings_.maxBodyBytes) + " bytes");
    return result;
  }
  // A file that never opened skips the loop and has no end-of-file flag, so it fails here; an
  // empty file does reach its end and is a valid answer.
  if (!in.eof() || in.bad()) {
    Log::error("GET " + inQuotes(url) + " failed: the file cannot be read");
    return result;
  }
  result.connectionError = false;  // status 0: there is no server
  answer(url, picture, std::move(body), result);
  return result;
}

void WebHttpClient::answer(const std::string& url, bool picture, std::string body,
                           HttpResult& result) const {
  if (!picture) {
    result.text = std::move(body);
    return;
  }
  std::string why;
  // A body that does not decode leaves picture null but the result stays answered, since the
  // caller has already cleared connectionError.
  result.picture = decodePicture(body, settings_.maxPictureSide, url, why);
  if (!result.picture) Log::error("GET " + inQuotes(url) + ": " + why);
}

void WebHttpClient::deliver(HttpRequestRef request, HttpResult result) {
  // The closure holds the request and result but not the client, so it can still run after the
  // client is gone.
  queue_.push([request = std::move(request), result = std::move(result)]() mutable {
    request->complete(std::move(result));
  });
}

}  // namespace rt
