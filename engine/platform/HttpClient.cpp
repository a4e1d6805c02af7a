/*
 * Carries a GET from address check to finished body without blocking a frame. Get checks the
 * address and passes the request to Start, which puts a curl easy handle on the client's multi
 * handle. Poll drives the transfers and gives the ended ones to Finish, which records the outcome
 * or calls Start again for a redirect. curl holds raw request pointers, so the shared pointers in
 * active_ must outlast the easy handles.
 */
#include "engine/platform/HttpClient.h"

#include <arpa/inet.h>
#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>

#include "engine/core/Log.h"

namespace tiptoe {

bool HttpClient::IsLoopbackHost(const std::string& host) {
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) == 1) return (ntohl(address.s_addr) >> 24) == 127;
    return host == "[::1]" || host == "::1";
}

HttpClient& HttpClient::Of(World& world) {
    if (HttpClient* client = world.Get<HttpClient>()) return *client;
    return world.AddSubsystem(std::make_unique<HttpClient>());
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url, const HttpLimits& limits) {
    auto request = std::make_shared<HttpRequest>();
    request->url_ = url;
    request->limits_ = limits;
    request->deadline_ = std::chrono::steady_clock::now() +
                         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(limits.totalSeconds));
    // The scheme stored here binds the whole request: Start gives it to curl as the allowed
    // protocol, and Finish compares redirects with it.
    std::string why = CheckUrl(url, &request->firstScheme_);
    if (!why.empty()) {
        Fail(*request, "refused " + Log::Quote(url) + ": " + why);
        return request;
    }
    Start(request);
    return request;
}

// The error must not be empty, since Succeeded tells failure by it. The easy handle is not
// released here, so Finish frees it before calling this.
void HttpClient::Fail(HttpRequest& request, std::string error) {
    request.error_ = std::move(error);
    request.body_.clear();
    request.done_ = true;
}

// The transport: libcurl here, the browser's fetch in the web build (HttpClientWeb.cpp).
#ifndef __EMSCRIPTEN__

namespace {

std::string TimeOutMessage(const HttpLimits& limits) {
    char text[64];
    std::snprintf(text, sizeof text, "no answer within %g s", limits.totalSeconds);
    return text;
}

}  // namespace

std::string HttpClient::CheckUrl(const std::string& url, std::string* schemeOut) {
    CURLU* parsed = curl_url();
    std::string why;
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) != CURLUE_OK) {
        why = "not a valid address";
    } else if (std::string(scheme) == "https") {
        if (schemeOut) *schemeOut = "https";
    } else if (std::string(scheme) == "http") {
        if (!IsLoopbackHost(host)) why = "plain http is only allowed to this machine (127.0.0.0/8)";
        if (schemeOut) *schemeOut = "http";
    } else {
        why = "only https addresses are fetched";
    }
    // Both strings belong to this function; one that was never reached is still null, which
    // curl_free accepts.
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(parsed);
    return why;
}

HttpClient::HttpClient() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
    // Each easy handle leaves the multi handle before either is cleaned up, the order curl
    // requires.
    for (auto& request : active_) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(request->easy_));
        curl_easy_cleanup(static_cast<CURL*>(request->easy_));
        request->easy_ = nullptr;
    }
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void HttpClient::Start(const std::shared_ptr<HttpRequest>& request) {
    // What is left of the request's time, so hops after redirects share the one limit.
    long leftMs = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(request->deadline_ - std::chrono::steady_clock::now())
            .count());
    // Also keeps a zero from reaching CURLOPT_TIMEOUT_MS below, where it would mean no time-out.
    if (leftMs <= 0) return Fail(*request, TimeOutMessage(request->limits_));
    CURL* easy = curl_easy_init();
    request->easy_ = easy;
    // After a redirect the body of the previous answer may still be here and would end up in front
    // of the new one.
    request->body_.clear();
    request->tooLarge_ = false;
    curl_easy_setopt(easy, CURLOPT_URL, request->url_.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, request->firstScheme_.c_str());
    // Redirects are followed by hand so each target is checked like the first address.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Connecting never gets more than the time left: with a 5 s connect limit and 3200 ms
    // remaining, it gets 3200 ms.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     std::min(leftMs, static_cast<long>(request->limits_.connectSeconds * 1000.0)));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, leftMs);
    // Lets curl refuse a body by its announced length; the write callback counts the bytes that
    // really arrive, for answers that announce none.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request->limits_.maxBytes));
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, nullptr);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    // The unary plus turns the lambda into a plain function pointer, which a variadic call like
    // curl_easy_setopt needs.
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) -> size_t {
        auto* r = static_cast<HttpRequest*>(user);
        size_t n = size * count;
        // A body of exactly maxBytes passes. With a limit of 1048576, 1048000 bytes held and 1000
        // arriving make 1049000, so the transfer stops.
        if (r->body_.size() + n > r->limits_.maxBytes) {
            r->tooLarge_ = true;
            return 0;  // aborts the transfer
        }
        r->body_.append(data, n);
        return n;
    });
    curl_multi_add_handle(static_cast<CURLM*>(multi_), easy);
    // A redirected request is already listed. Adding it again would duplicate it and could move
    // the vector while Finish is looping over it.
    if (std::find(active_.begin(), active_.end(), request) == active_.end()) active_.push_back(request);
}

void HttpClient::Poll() {
    if (active_.empty()) return;
    int running = 0;
    curl_multi_perform(static_cast<CURLM*>(multi_), &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        HttpRequest* request = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
        // The result is passed by value because the message is no longer valid once Finish removes
        // the handle.
        if (request) Finish(*request, message->data.result);
    }
    // A redirected request has a new easy handle and is not done, so it stays for the next Poll.
    std::erase_if(active_, [](const std::shared_ptr<HttpRequest>& r) { return r->done_ || !r->easy_; });
}

void HttpClient::Finish(HttpRequest& request, int curlCode) {
    CURL* easy = static_cast<CURL*>(request.easy_);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
    // curl owns the text behind `location` and frees it with the easy handle, so it is copied
    // first. curl has already made a relative target absolute, as CheckUrl needs.
    std::string next = location ? location : "";
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), easy);
    curl_easy_cleanup(easy);
    request.easy_ = nullptr;
    request.status_ = status;

    // Tested before the general curl error, because a transfer stopped by the write callback would
    // otherwise be reported as a mere write error.
    if (request.tooLarge_ || curlCode == CURLE_FILESIZE_EXCEEDED) {
        return Fail(request, "the answer from " + Log::Quote(request.url_) + " is larger than " +
                                 std::to_string(request.limits_.maxBytes) + " bytes");
    }
    if (curlCode == CURLE_OPERATION_TIMEDOUT) return Fail(request, TimeOutMessage(request.limits_));
    if (curlCode != CURLE_OK) return Fail(request, curl_easy_strerror(static_cast<CURLcode>(curlCode)));
    if (status >= 300 && status < 400 && !next.empty()) {
        // With maxRedirects at 3, the third redirect is followed and the fourth fails.
        if (++request.redirects_ > request.limits_.maxRedirects) return Fail(request, "too many redirects");
        std::string scheme;
        std::string why = CheckUrl(next, &scheme);
        // CheckUrl alone would accept a step from https to http on a loopback address.
        if (why.empty() && scheme != request.firstScheme_) why = "a redirect may not change the scheme";
        if (!why.empty()) return Fail(request, "refused redirect to " + Log::Quote(next) + ": " + why);
        request.url_ = next;
        // Found again by the caller's shared pointer in active_.
        for (auto& r : active_) {
            if (r.get() == &request) {
                Start(r);
                return;
            }
        }
        return Fail(request, "redirect lost");
    }
    // A 3xx answer without a redirect target, such as 304, also ends here as a failure.
    if (status < 200 || status >= 300) return Fail(request, "HTTP " + std::to_string(status));
    request.done_ = true;
}

#endif

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string& error) {
    std::filesystem::path temp = file;
    // The temporary file sits in the same folder, hence normally on the same file system, which a
    // rename needs.
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered bytes out so that a failed write shows in the check below; the block
        // then closes the file before the rename.
        out.flush();
        if (!out) {
            error = "cannot write " + temp.string();
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        error = "cannot replace " + file.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace tiptoe
