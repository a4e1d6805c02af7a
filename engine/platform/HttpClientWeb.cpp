// The browser's own fetch as the HTTP transport of the web build (libcurl has no sockets there). The
// same rules hold: https, or http to this machine; the body limit and the total time-out. The browser
// follows redirects itself and never lets an https page fetch plain http from elsewhere.
#ifdef __EMSCRIPTEN__

#include <emscripten/em_asm.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/HttpClient.h"

namespace tiptoe {

namespace {
emscripten_fetch_t* FetchOf(void* handle) { return static_cast<emscripten_fetch_t*>(handle); }
}  // namespace

std::string HttpClient::CheckUrl(const std::string& url, std::string* schemeOut) {
    size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0) return "not a valid address";
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    size_t hostStart = colon + 3;
    size_t hostEnd = url.find_first_of("/?#", hostStart);
    std::string authority = url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    if (authority.find('@') != std::string::npos) return "not a valid address";
    std::string host = authority;
    if (!host.empty() && host.front() == '[') {
        host = host.substr(0, host.find(']') + 1);
    } else if (size_t port = host.find(':'); port != std::string::npos) {
        host = host.substr(0, port);
    }
    if (host.empty()) return "not a valid address";
    if (scheme == "https") {
        if (schemeOut) *schemeOut = "https";
        return {};
    }
    if (scheme == "http") {
        if (schemeOut) *schemeOut = "http";
        return IsLoopbackHost(host) ? std::string() : "plain http is only allowed to this machine (127.0.0.0/8)";
    }
    return "only https addresses are fetched";
}

namespace {
// Closes a fetch, first stopping its request when the browser is still at it: emscripten_fetch_close
// alone frees the fetch while the browser's request goes on and later writes its answer into the freed
// memory.
void CloseFetch(emscripten_fetch_t* fetch, bool ended) {
    if (!fetch) return;
    if (!ended) {
        // clang-format off
        EM_ASM({ var xhr = Fetch.xhrs[$0 - 1]; if (xhr) xhr.abort(); }, fetch->id);
        // clang-format on
    }
    emscripten_fetch_close(fetch);
}
}  // namespace

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
    for (auto& request : active_) {
        CloseFetch(FetchOf(request->easy_), request->ended_);
        request->easy_ = nullptr;
    }
}

void HttpClient::Start(const std::shared_ptr<HttpRequest>& request) {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    // REPLACE: straight to the network. Without it the fetch first looks in a cache of its own on
    // IndexedDB and reports a miss as a finished "404" before it starts the real request.
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    attr.timeoutMSecs = static_cast<unsigned long>(request->limits_.totalSeconds * 1000.0);
    attr.userData = request.get();
    // Poll finishes requests at the start of a frame, as on the desktop. The browser says when a request
    // has ended (well or not); the progress call only marks a body that grows past the limit (Poll stops
    // it: closing a fetch from its own call is not safe).
    attr.onsuccess = [](emscripten_fetch_t* fetch) { static_cast<HttpRequest*>(fetch->userData)->ended_ = true; };
    attr.onerror = [](emscripten_fetch_t* fetch) { static_cast<HttpRequest*>(fetch->userData)->ended_ = true; };
    attr.onprogress = [](emscripten_fetch_t* fetch) {
        auto* r = static_cast<HttpRequest*>(fetch->userData);
        if (fetch->totalBytes > r->limits_.maxBytes || fetch->dataOffset + fetch->numBytes > r->limits_.maxBytes)
            r->tooLarge_ = true;
    };
    request->body_.clear();
    request->tooLarge_ = false;
    request->ended_ = false;
    request->easy_ = emscripten_fetch(&attr, request->url_.c_str());
    if (!request->easy_) return Fail(*request, "the browser refused to fetch " + Log::Quote(request->url_));
    if (std::find(active_.begin(), active_.end(), request) == active_.end()) active_.push_back(request);
}

void HttpClient::Poll() {
    for (auto& request : active_) {
        if (request->easy_ && (request->tooLarge_ || request->ended_)) Finish(*request, 0);
    }
    std::erase_if(active_, [](const std::shared_ptr<HttpRequest>& r) { return r->done_; });
}

void HttpClient::Finish(HttpRequest& request, int) {
    auto* fetch = FetchOf(request.easy_);
    request.easy_ = nullptr;
    if (request.tooLarge_) {
        CloseFetch(fetch, request.ended_);
        return Fail(request, "the answer from " + request.url_ + " is larger than " +
                                 std::to_string(request.limits_.maxBytes) + " bytes");
    }
    request.status_ = fetch->status;
    if (fetch->status >= 200 && fetch->status < 300) {
        if (static_cast<size_t>(fetch->numBytes) > request.limits_.maxBytes) {
            CloseFetch(fetch, true);
            return Fail(request, "the answer from " + request.url_ + " is larger than " +
                                     std::to_string(request.limits_.maxBytes) + " bytes");
        }
        request.body_.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
        CloseFetch(fetch, true);
        request.done_ = true;
        return;
    }
    std::string why = fetch->status == 0 ? std::string("no answer (network error or time-out)")
                                         : "HTTP " + std::to_string(fetch->status);
    CloseFetch(fetch, true);
    Fail(request, why);
}

}  // namespace tiptoe

#endif
