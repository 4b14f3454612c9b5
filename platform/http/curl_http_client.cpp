/*
 * Runs HTTP GETs on a small pool of worker threads and hands each result to the main-thread queue.
 * A submitted job waits in a deque guarded by the mutex until a worker takes it, resolves its
 * address, and then refuses it, reads a local file or performs a libcurl transfer. The body
 * becomes text or a decoded picture on the worker, and the request itself is completed only by the
 * queued call. Shutdown raises a flag that both idle workers and running transfers watch, and the
 * jobs nobody took are delivered as failures.
 */
#include "platform/http/curl_http_client.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>

#include "platform/core/log.h"
#include "platform/core/value.h"
#include "platform/http/curl_library.h"
#include "platform/http/http_address.h"
#include "platform/http/picture_decode.h"

namespace rt {
namespace {

// What one transfer's callbacks share with the worker that runs it.
struct Transfer {
  std::string body;
  size_t limit = 0;
  bool tooLarge = false;
  // Points at the client's stopping_, which outlives the transfer because the destructor joins the
  // workers before the members go.
  const std::atomic<bool>* stopping = nullptr;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // The body never exceeds the limit, so this subtraction cannot wrap, whereas adding n to the
  // size might. With a limit of 100 and 90 bytes held, a chunk of 10 is taken and one of 11 ends
  // the transfer.
  if (n > t->limit - t->body.size()) {
    t->tooLarge = true;
    return 0;  // anything but n aborts the transfer
  }
  t->body.append(data, n);
  return n;
}

// A non-zero return makes libcurl abort. It calls this even while no data arrives, so a stalled
// transfer does not hold up shutdown until its deadline.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->stopping->load() ? 1 : 0;
}

// Borrows Value's escaping, so a quote or line break in the address cannot split or blur the log
// line.
std::string inQuotes(const std::string& url) {
  return Value(url).toString();
}

long deadlineMs(const HttpSettings& s, bool picture) {
  return picture ? s.pictureDeadlineMs : s.textDeadlineMs;
}

// libcurl keeps the pointers to t and errorText, so both must live until the transfer has ended.
// It copies the URL string.
void configure(const curl::Library& lib, CURL* c, const HttpTarget& target, const HttpSettings& s,
               bool picture, Transfer& t, char* errorText) {
  lib.easy_setopt(c, CURLOPT_URL, target.url.c_str());
  lib.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // Never "file": a server must not be able to send the game to the player's disk.
  lib.easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Numeric options are passed as long, the type libcurl reads from its variable arguments; a
  // plain int could be misread.
  lib.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  lib.easy_setopt(c, CURLOPT_MAXREDIRS, s.maxRedirects);
  // Workers must not take signals: libcurl's own time-outs would otherwise use SIGALRM.
  lib.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  lib.easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, s.connectTimeoutMs);
  lib.easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, s.lowSpeedBytesPerSecond);
  lib.easy_setopt(c, CURLOPT_LOW_SPEED_TIME, s.lowSpeedSeconds);
  lib.easy_setopt(c, CURLOPT_TIMEOUT_MS, deadlineMs(s, picture));
  lib.easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 demands that the certificate names the host being contacted; the option above checks the
  // chain it was signed by.
  lib.easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!s.environmentProxy) lib.easy_setopt(c, CURLOPT_PROXY, "");
  lib.easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
  lib.easy_setopt(c, CURLOPT_WRITEDATA, &t);
  // Progress calls are off by default, and without them onProgress would never see the stop flag.
  lib.easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  lib.easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
  lib.easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  lib.easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  lib.easy_setopt(c, CURLOPT_USERAGENT, "Roadtest/" ROADTEST_VERSION);
}

// Failures that come from what a server sent rather than from the network are worth an error.
void reportFailure(const curl::Library& lib, const std::string& url, CURLcode rc, const Transfer& t,
                   const char* errorText, const HttpSettings& s, long deadline, double seconds) {
  // A transfer cut off by shutdown is expected and not logged.
  if (t.stopping->load()) return;
  // libcurl does not fill the buffer for every failure, so the general text for the code stands
  // in.
  const std::string why = errorText[0] ? errorText : lib.easy_strerror(rc);
  // libcurl ends the transfer by its own clock, a hair before ours may show the deadline; the
  // other time-outs (connecting, the low-speed floor) end well before it.
  if (rc == CURLE_OPERATION_TIMEDOUT && seconds * 1000 >= 0.95 * static_cast<double>(deadline))
    Log::error("GET " + inQuotes(url) + " failed: no whole answer within its deadline of " +
               std::to_string(deadline) + " ms (" + why + ")");
  else if (t.tooLarge)
    Log::error("GET " + inQuotes(url) + " failed: the body is over " +
               std::to_string(s.maxBodyBytes) + " bytes");
  else if (rc == CURLE_TOO_MANY_REDIRECTS || rc == CURLE_UNSUPPORTED_PROTOCOL)
    Log::error("GET " + inQuotes(url) + " failed: " + why);
  else
    Log::debug("GET " + inQuotes(url) + " failed: " + why);
}

}  // namespace

CurlHttpClient::CurlHttpClient(MainThreadQueue& queue, HttpSettings settings)
    : queue_(queue), settings_(std::move(settings)) {}

CurlHttpClient::~CurlHttpClient() {
  {
    // The flag is atomic, yet it is set under the mutex: otherwise a worker could test it, find it
    // false, and miss the notify just before it goes to sleep.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Must come before the leftover jobs are delivered: once the workers are gone, jobs_ can be read
  // without the lock.
  for (auto& w : workers_) w.join();
  for (auto& job : jobs_) deliver(std::move(job), {});
}

HttpRequestRef CurlHttpClient::submit(std::string url, bool picture) {
  // The request takes a copy of url here, because the job moves the string away below.
  auto request = std::make_shared<HttpRequest>(url);
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({request, std::move(url), picture});
    // At least one worker is allowed even if the setting is zero or negative, or jobs would wait
    // until shutdown.
    const size_t most = static_cast<size_t>(std::max(1, settings_.workerThreads));
    // Starts a worker only when the waiting ones cannot cover the queue. With one idle worker, a
    // first job starts none; a second job queued before that worker wakes makes 2 > 1 and starts
    // another, up to the maximum.
    if (jobs_.size() > idle_ && workers_.size() < most) workers_.emplace_back([this] { work(); });
  }
  wake_.notify_one();
  return request;
}

void CurlHttpClient::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Counts a worker as idle until it holds the lock again after waking. Its job is still in
    // jobs_ until then, so the comparison in submit() stays balanced.
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    --idle_;
    if (stopping_) return;  // what is left is completed by the destructor
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // The transfer runs off the lock, so submit() does not block the main thread and other workers
    // can take jobs.
    lock.unlock();
    HttpResult result = perform(job);
    deliver(std::move(job), std::move(result));
    lock.lock();
  }
}

// The result starts out as a connection error and each early return leaves it so; only a finished
// transfer or a fully read file clears that.
HttpResult CurlHttpClient::perform(const Job& job) const {
  HttpResult result;
  const HttpTarget target = resolveHttpTarget(job.url, settings_);
  if (target.kind == HttpTarget::Kind::Refused) {
    Log::error("GET " + inQuotes(job.url) + " refused: " + target.reason);
    return result;
  }
  if (target.kind == HttpTarget::Kind::LocalFile) return readLocal(job, target);
  // libcurl is opened here, by the first request that needs the network.
  const curl::Library* lib = curl::library();
  if (!lib) {
    Log::debug("GET " + inQuotes(job.url) + " failed: libcurl is not there");
    return result;
  }
  // Each request gets a handle of its own, cleaned up on every path out; unique_ptr skips the
  // cleanup when easy_init gave null.
  std::unique_ptr<CURL, void (*)(CURL*)> curl(lib->easy_init(), lib->easy_cleanup);
  if (!curl) {
    Log::error("GET " + inQuotes(job.url) + " failed: libcurl could not start a transfer");
    return result;
  }
  Transfer t;
  t.limit = settings_.maxBodyBytes;
  t.stopping = &stopping_;
  char errorText[CURL_ERROR_SIZE] = "";
  configure(*lib, curl.get(), target, settings_, job.picture, t, errorText);
  // Timed here rather than asked of libcurl, whose clock starts a little later than ours.
  const auto started = std::chrono::steady_clock::now();
  const CURLcode rc = lib->easy_perform(curl.get());
  if (rc != CURLE_OK) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The measured time tells the overall deadline from other time-outs: with a deadline of 10000
    // ms, a time-out after 9.6 s is logged as an error, one after 5 s only as debug.
    reportFailure(*lib, job.url, rc, t, errorText, settings_, deadlineMs(settings_, job.picture),
                  seconds);
    return result;
  }
  // An HTTP error such as 404 also comes here, since libcurl counts it as a completed transfer;
  // the status tells the caller.
  result.connectionError = false;
  lib->easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &result.status);
  answer(job, std::move(t.body), result);
  return result;
}

HttpResult CurlHttpClient::readLocal(const Job& job, const HttpTarget& target) const {
  HttpResult result;
  std::ifstream in(target.file, std::ios::binary);
  std::string body;
  char chunk[16 * 1024];
  // Stops at the first chunk that passes the limit, so a huge file costs at most one chunk more
  // than the limit. At exactly the limit it reads once more, which is how the end of the file is
  // noticed.
  while (in && body.size() <= settings_.maxBodyBytes) {
    in.read(chunk, sizeof chunk);
    // The last read usually falls short and sets the fail bit; gcount still gives the bytes it did
    // deliver.
    body.append(chunk, static_cast<size_t>(in.gcount()));
  }
  if (body.size() > settings_.maxBodyBytes) {
    Log::error("GET " + inQuotes(job.url) + " failed: the body is over " +
               std::to_string(settings_.maxBodyBytes) + " bytes");
    return result;
  }
  // A file that did not open never reaches end of file and is reported here. An empty file does
  // reach it and succeeds with an empty body.
  if (!in.eof() || in.bad()) {
    Log::error("GET " + inQuotes(job.url) + " failed: the file cannot be read");
    return result;
  }
  result.connectionError = false;  // status 0: there is no server
  answer(job, std::move(body), result);
  return result;
}

// Pictures are decoded here on the worker, so the main thread is spared that work. If decoding
// fails, the picture stays null but connectionError stays false, because the bytes did arrive.
void CurlHttpClient::answer(const Job& job, std::string body, HttpResult& result) const {
  if (!job.picture) {
    result.text = std::move(body);
    return;
  }
  std::string why;
  result.picture = decodePicture(body, settings_.maxPictureSide, job.url, why);
  if (!result.picture) Log::error("GET " + inQuotes(job.url) + ": " + why);
}

// The queued call owns the request reference and the result, so it needs nothing from the client
// and can run after the client is gone.
void CurlHttpClient::deliver(Job job, HttpResult result) {
  queue_.push([request = std::move(job.request), result = std::move(result)]() mutable {
    request->complete(std::move(result));
  });
}

}  // namespace rt
