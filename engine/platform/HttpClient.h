#pragma once
// HTTP GET over libcurl's multi interface, polled once a frame, so a download never stalls a frame.
//
// Everything downloaded is untrusted. A request is refused unless its address is https, or http to a
// loopback address (127.0.0.0/8, for tests and local tools). Redirects are followed by hand, each one
// checked the same way and kept to the scheme of the first address, at most `maxRedirects` of them.
// Bodies are held in memory up to `maxBytes` (a larger body fails the request); a request has a connect
// time-out and a total time-out.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"

namespace tiptoe {

struct HttpLimits {
    double connectSeconds = 5.0;
    double totalSeconds = 20.0;
    int maxRedirects = 3;
    size_t maxBytes = 1 << 20;
};

/// One GET in flight or finished; main thread only.
class HttpRequest {
public:
    bool Done() const { return done_; }
    /// Finished with a 2xx answer whose body is within the limit.
    bool Succeeded() const { return done_ && error_.empty(); }
    /// The final HTTP status (0 without an answer).
    long Status() const { return status_; }
    /// Why the request failed: a network error, "HTTP 404", a refused address, a body too large.
    const std::string& Error() const { return error_; }
    const std::string& Body() const { return body_; }
    const std::string& Url() const { return url_; }

private:
    friend class HttpClient;
    std::string url_;
    std::string firstScheme_;
    HttpLimits limits_;
    int redirects_ = 0;
    // One limit for the whole request: a redirect does not start the clock again.
    std::chrono::steady_clock::time_point deadline_{};
    bool done_ = false;
    long status_ = 0;
    std::string error_;
    std::string body_;
    bool tooLarge_ = false;
    bool ended_ = false;  // the browser's request has ended (web build)
    void* easy_ = nullptr;
};

class HttpClient : public Subsystem {
public:
    /// The world's client, added on first use.
    static HttpClient& Of(World& world);
    HttpClient();
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Starts a GET; a refused address gives a request that is already done with its error.
    std::shared_ptr<HttpRequest> Get(const std::string& url, const HttpLimits& limits);
    /// Lets curl move every transfer on without blocking and finishes those that ended.
    void Poll();
    /// Requests still in flight.
    size_t Active() const { return active_.size(); }

    /// Empty when `url` may be fetched; otherwise why not. `scheme` gets "https" or "http".
    static std::string CheckUrl(const std::string& url, std::string* scheme = nullptr);

    void BeginFrame(World&) override { Poll(); }

private:
    /// 127.0.0.0/8 or ::1.
    static bool IsLoopbackHost(const std::string& host);
    void Start(const std::shared_ptr<HttpRequest>& request);
    void Finish(HttpRequest& request, int curlCode);
    void Fail(HttpRequest& request, std::string error);

    void* multi_ = nullptr;
    std::vector<std::shared_ptr<HttpRequest>> active_;
};

/// Writes `bytes` to `file` whole or not at all: into a temporary file beside it, then renamed over it.
/// False with `error` set when it cannot.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string& error);

}  // namespace tiptoe
