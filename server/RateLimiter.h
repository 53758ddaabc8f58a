#pragma once
// Counts events per key in fixed windows; used for log-in failures per account and attempts per address.
#include <cstdint>
#include <map>
#include <string>

namespace Server {

class RateLimiter {
public:
    RateLimiter(int limit, int64_t windowSeconds) : limit_(limit), window_(windowSeconds) {}
    // True while the key has fewer than `limit` events in its current window.
    bool allowed(const std::string& key, int64_t now) const {
        auto it = counts_.find(key);
        return it == counts_.end() || now - it->second.start >= window_ || it->second.count < limit_;
    }
    void record(const std::string& key, int64_t now) {
        auto& e = counts_[key];
        if (now - e.start >= window_) e = Entry{now, 0};
        ++e.count;
    }
    void reset(const std::string& key) { counts_.erase(key); }
    // Drops finished windows so that the table stays small.
    void prune(int64_t now) {
        for (auto it = counts_.begin(); it != counts_.end();)
            it = now - it->second.start >= window_ ? counts_.erase(it) : std::next(it);
    }

private:
    struct Entry {
        int64_t start = 0;
        int count = 0;
    };
    int limit_;
    int64_t window_;
    std::map<std::string, Entry> counts_;
};

} // namespace Server
