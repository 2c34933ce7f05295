/*
 * Runs HTTP GETs on one curl multi handle without blocking. Get configures an easy handle and
 * stores its Transfer in the Owner's map; Poll lets curl move data, which calls OnBody and
 * OnHeader to fill the request. A transfer leaves the map through Owner::Finish when curl is done
 * with it, or through Owner::Abandon on Dispose or quit; both end in WebRequest::Finish. The
 * system owns the Owner, and requests hold only a weak pointer to it.
 */
#include "engine/net/WebRequestSystem.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>
#include <curl/curl.h>
#include <mutex>
#include <unordered_map>

namespace tq {

namespace {

// Curl keeps raw pointers to this object and to errorText, so it is heap-allocated, stays at one
// address and must outlive its easy handle.
struct Transfer {
  std::shared_ptr<WebRequest> request; // kept alive by the system while curl writes into it
  std::size_t maxBodyBytes = 0;
  bool bodyTooLarge = false;
  char errorText[CURL_ERROR_SIZE] = {};
};

void GlobalInitOnce() {
  // Global initialisation is process-wide, so it runs once however many systems are created.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// At least 1, because curl reads a timeout of 0 as "use the default" or "no limit". 0.0004 s would
// truncate to 0 and becomes 1 ms.
long Milliseconds(float seconds) { return std::max(1L, static_cast<long>(seconds * 1000.0f)); }

} // namespace

// The system's side of its requests; requests reach it through a weak pointer so a request
// outliving the system can still be disposed safely.
struct WebRequest::Owner {
  CURLM* multi = nullptr;
  // Keyed by the easy handle; an entry exists exactly as long as the request counts as in flight.
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers;

  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    std::string& body = transfer.request->m_body;
    // Checked before appending, so the stored body never exceeds the limit even when the server
    // announced no length.
    if (body.size() + bytes > transfer.maxBodyBytes) {
      transfer.bodyTooLarge = true;
      return 0; // curl ends the transfer with a write error
    }
    body.append(data, bytes);
    return bytes;
  }

  // Curl calls this once per header line, status lines included. Returning anything but the full
  // byte count would make curl fail the transfer.
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& request = *static_cast<Transfer*>(user)->request;
    const std::size_t bytes = size * count;
    std::string_view line(data, bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
      // A new response (after a redirect or a 100 Continue): only the final one's headers count.
      request.m_headers.clear();
      request.m_body.clear();
      // The reason is what follows the second space: "HTTP/1.1 404 Not Found" gives "Not Found". A
      // line without a second space gives an empty reason.
      const auto firstSpace = line.find(' ');
      const auto secondSpace = firstSpace == std::string_view::npos ? firstSpace : line.find(' ', firstSpace + 1);
      request.m_reason = secondSpace == std::string_view::npos ? "" : std::string(line.substr(secondSpace + 1));
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      request.m_headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    return bytes;
  }

  void Finish(CURL* easy, CURLcode code) {
    auto found = transfers.find(easy);
    if (found == transfers.end()) return;
    // The Transfer is taken out of the map but kept alive to the end of the function, since the
    // request and errorText are still needed.
    std::unique_ptr<Transfer> transfer = std::move(found->second);
    transfers.erase(found);
    long status = 0;
    // The status must be read before the easy handle is cleaned up.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);

    std::string error;
    // Tested first because stopping in OnBody reaches here as a plain write error, which would
    // hide the real cause.
    if (transfer->bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      error = "the response body is larger than " + std::to_string(transfer->maxBodyBytes) + " bytes";
    } else if (code != CURLE_OK) {
      // Curl's detailed message is preferred; the generic text for the code stands in when the
      // buffer was left empty.
      error = transfer->errorText[0] ? transfer->errorText : curl_easy_strerror(code);
    } else if (status >= 400) {
      const std::string& reason = transfer->request->m_reason;
      error = std::to_string(status) + (reason.empty() ? "" : " " + reason);
    }
    Log::Debug("WebRequest: {} finished: status {}{}{}", transfer->request->Url(), status, error.empty() ? "" : ", ",
               error);
    // Comes last, when the map and curl handles no longer know the transfer, so code resumed by
    // the completion may start new requests.
    transfer->request->Finish(status, std::move(error));
  }

  // Ends a running transfer early. Partial body and headers are dropped and the status reads 0, so
  // a half-received response is not mistaken for a real one.
  void Abandon(CURL* easy, const std::string& why) {
    auto found = transfers.find(easy);
    if (found == transfers.end()) return;
    std::unique_ptr<Transfer> transfer = std::move(found->second);
    transfers.erase(found);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    transfer->request->m_body.clear();
    transfer->request->m_headers.clear();
    transfer->request->Finish(0, why);
  }
};

void WebRequest::Dispose() {
  if (m_disposed) return;
  // Set before Abandon, so a second Dispose made while the request completes returns at once.
  m_disposed = true;
  // The lock fails once the system is gone, and m_transfer is null once the request finished; in
  // both cases only the stored data is freed.
  if (auto owner = m_owner.lock(); owner && m_transfer) {
    owner->Abandon(static_cast<CURL*>(m_transfer), "the request was disposed");
  }
  m_body.clear();
  m_body.shrink_to_fit();
  m_headers.clear();
}

WebRequestSystem::WebRequestSystem() : m_owner(std::make_shared<WebRequest::Owner>()) {
  GlobalInitOnce();
  m_owner->multi = curl_multi_init();
}

WebRequestSystem::~WebRequestSystem() {
  // Easy handles have to leave the multi handle before it is cleaned up.
  AbandonAll();
  curl_multi_cleanup(m_owner->multi);
}

WebRequestSystem* WebRequestSystem::Of(const Component& component) {
  World* world = component.GetWorld();
  return world ? world->TryGet<WebRequestSystem>() : nullptr;
}

std::shared_ptr<WebRequest> WebRequestSystem::Get(const std::string& url, const WebRequestOptions& options) {
  auto request = std::make_shared<WebRequest>(url);
  Log::Debug("WebRequest: GET {}", url);
  CURL* easy = curl_easy_init();
  if (!easy) {
    request->Finish(0, "the request could not be created");
    return request;
  }
  auto transfer = std::make_unique<Transfer>();
  transfer->request = request;
  transfer->maxBodyBytes = options.maxBodyBytes;

  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(options.maxRedirects));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(options.connectTimeoutSeconds));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(options.totalTimeoutSeconds));
  // Lets curl refuse a body whose announced length is too large; OnBody also counts the bytes that
  // arrive.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
  // Keeps curl from using signals for timeouts, which is unsafe in a program with several threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Abandoning a request must not wait for a name lookup still running on curl's resolver thread.
  curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Torqway/1.0");
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::Owner::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::Owner::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());

  // On failure the easy handle is freed while the Transfer it points to still exists. The request
  // has no owner or transfer handle yet, so a later Dispose has nothing to abandon.
  if (const CURLMcode added = curl_multi_add_handle(m_owner->multi, easy); added != CURLM_OK) {
    curl_easy_cleanup(easy);
    request->Finish(0, std::string("the request could not be started: ") + curl_multi_strerror(added));
    return request;
  }
  request->m_owner = m_owner;
  request->m_transfer = easy;
  m_owner->transfers.emplace(easy, std::move(transfer));
  return request;
}

std::size_t WebRequestSystem::InFlight() const { return m_owner->transfers.size(); }

void WebRequestSystem::Poll() {
  if (m_owner->transfers.empty()) return;
  int running = 0;
  curl_multi_perform(m_owner->multi, &running);
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(m_owner->multi, &queued)) {
    // Finish removes the handle, which invalidates `message`; both fields are therefore passed by
    // value and the message is not used again.
    if (message->msg == CURLMSG_DONE) m_owner->Finish(message->easy_handle, message->data.result);
  }
  for (auto& [easy, transfer] : m_owner->transfers) {
    curl_off_t received = 0, expected = -1;
    curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    // 512 of 1024 bytes gives 0.5. The cap leaves completion to Finish, and without an announced
    // length the progress is left alone.
    if (expected > 0) transfer->request->SetProgress(std::min(0.99f, static_cast<float>(received) / expected));
  }
}

void WebRequestSystem::AbandonAll() {
  // The handles are copied first because Abandon erases from the map, which would break a loop
  // over it.
  std::vector<CURL*> running;
  for (const auto& [easy, transfer] : m_owner->transfers) running.push_back(easy);
  if (!running.empty()) Log::Debug("WebRequest: abandoning {} request(s) at quit", running.size());
  for (CURL* easy : running) m_owner->Abandon(easy, "abandoned: the game is quitting");
}

} // namespace tq
