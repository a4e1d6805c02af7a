/*
 * Accepts connections on a background thread, reads each request's head, looks its path up in a
 * table and sends the stored reply before closing. Tests fill the table and read the hit counts
 * from their own thread, so one mutex guards both maps. The socket is already listening when the
 * thread starts, so a URL can be used as soon as the constructor returns. Destruction raises a
 * flag that the thread polls, then waits for it to finish.
 */
#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 (a free port) for tests of downloads: each path answers with a
// set status, body and optional redirect, after an optional delay. One connection at a time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace tiptoe::testing {

class LoopbackHttpServer {
public:
    struct Reply {
        // Not explicit and with a default for each argument, so a bare status such as 404 converts
        // to a whole Reply.
        Reply(int status_ = 200, std::string body_ = "", std::string location_ = "", int delayMs_ = 0)
            : status(status_), body(std::move(body_)), location(std::move(location_)), delayMs(delayMs_) {}
        int status;
        std::string body;
        /// A Location header (for redirects) when not empty.
        std::string location;
        /// Waited before answering.
        int delayMs;
    };

    LoopbackHttpServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname below reads back which one it
        // chose.
        address.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackHttpServer() {
        stop_ = true;
        // Join before closing, because the thread still polls and accepts on the listener until it
        // ends.
        thread_.join();
        ::close(listener_);
    }

    // A second call for the same path replaces its reply; requests already being answered keep the
    // copy they took.
    void Route(const std::string& path, Reply reply) {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(reply);
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    /// Requests that reached `path` so far.
    int Hits(const std::string& path) {
        std::lock_guard lock(mutex_);
        // The lookup adds a zero entry for a path not requested yet, so this method cannot be
        // const.
        return hits_[path];
    }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // The 20 ms timeout brings an idle loop back to check stop_.
            if (::poll(&p, 1, 20) <= 0) continue;
            int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            Answer(client);
            ::close(client);
        }
    }
    void Answer(int client) {
        std::string request;
        char buffer[2048];
        // Reads up to the blank line that ends the head, or until 64 KiB have arrived.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0) return;
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            request.append(buffer, static_cast<size_t>(n));
        }
        // For "GET /a.png HTTP/1.1" start is 4 and the next space is at 10, so the path is the 6
        // characters "/a.png".
        size_t start = request.find(' ') + 1;
        std::string path = request.substr(start, request.find(' ', start) - start);
        Reply reply{404, "not found", "", 0};
        {
            // Hits count before the delay, and for unknown paths too. The reply is copied so that
            // the lock is not held while waiting or sending.
            std::lock_guard lock(mutex_);
            ++hits_[path];
            if (auto it = routes_.find(path); it != routes_.end()) reply = it->second;
        }
        // Sleeping in steps of 10 ms lets destruction cut a long delay short; a delay of 25 rounds
        // up to 30.
        for (int waited = 0; waited < reply.delayMs && !stop_; waited += 10) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::string answer = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nContent-Length: " +
                             std::to_string(reply.body.size()) + "\r\nConnection: close\r\n";
        if (!reply.location.empty()) answer += "Location: " + reply.location + "\r\n";
        answer += "\r\n" + reply.body;
        size_t sent = 0;
        while (sent < answer.size()) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client
            // that hung up into an error return instead of a SIGPIPE that would end the test
            // program.
            ssize_t n = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, Reply> routes_;
    std::map<std::string, int> hits_;
};

}  // namespace tiptoe::testing
