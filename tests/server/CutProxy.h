/*
 * Accepts clients on a free loopback port, opens a second connection to the target for each and
 * copies bytes both ways until a read or write fails. One thread runs io_ and handles all socket
 * events. The control methods only post work to that thread, so pairs_, target_ and refusing_ need
 * no lock, and a call may return before its effect is visible.
 */
#pragma once
// A loopback TCP relay in front of the server whose connections can be cut at will, to drop a client's
// connection without either side closing it.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <memory>
#include <thread>
#include <vector>

namespace TestServer {

class CutProxy {
public:
    explicit CutProxy(uint16_t target) : target_(target) {
        acceptor_.open(boost::asio::ip::tcp::v4());
        // Port 0 lets the system choose a free port, which can only be read back after the bind.
        acceptor_.bind({boost::asio::ip::make_address("127.0.0.1"), 0});
        acceptor_.listen();
        port_ = acceptor_.local_endpoint().port();
        // Queued before the thread starts, because run() returns at once when there is no work.
        accept();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~CutProxy() {
        boost::asio::post(io_, [this] {
            boost::system::error_code ec;
            acceptor_.close(ec);
            closeAll();
        });
        io_.stop();
        // The handlers use this object's members, so the thread must end before they are
        // destroyed.
        thread_.join();
    }
    uint16_t port() const { return port_; }
    // Closes every relayed connection; new ones are accepted again.
    void cut() {
        boost::asio::post(io_, [this] { closeAll(); });
    }
    // New connections go to another server (another instance) from now on.
    void retarget(uint16_t target) {
        // Pairs already connected stay with the old server; call cut() as well to move them.
        boost::asio::post(io_, [this, target] { target_ = target; });
    }
    // While refusing, new connections are closed at once (the server looks unreachable).
    void refuse(bool on) {
        boost::asio::post(io_, [this, on] { refusing_ = on; });
    }

private:
    using Socket = boost::asio::ip::tcp::socket;
    // The two ends of one relayed connection, with a buffer for each direction. Pending handlers
    // hold the shared_ptr, so the socket and buffer references they captured stay valid after
    // closeAll() empties pairs_.
    struct Pair {
        Pair(boost::asio::io_context& io) : a(io), b(io) {}
        Socket a, b;
        std::array<char, 16384> ab{}, ba{};
    };

    void accept() {
        auto pair = std::make_shared<Pair>(io_);
        acceptor_.async_accept(pair->a, [this, pair](boost::system::error_code ec) {
            if (ec) return;
            if (refusing_) {
                pair->a.close(ec);
                return accept();
            }
            pair->b.async_connect({boost::asio::ip::make_address("127.0.0.1"), target_},
                                  [this, pair](boost::system::error_code e) {
                                      // Without this handler nothing holds the pair any more, so
                                      // its sockets close and the client sees the connection end.
                                      if (e) return;
                                      pairs_.push_back(pair);
                                      pump(pair, pair->a, pair->b, pair->ab);
                                      pump(pair, pair->b, pair->a, pair->ba);
                                  });
            // Waits for the next client without waiting for this connect to finish.
            accept();
        });
    }
    void pump(std::shared_ptr<Pair> pair, Socket& from, Socket& to, std::array<char, 16384>& buf) {
        from.async_read_some(boost::asio::buffer(buf), [this, pair, &from, &to, &buf](boost::system::error_code ec,
                                                                                       size_t n) {
            if (ec) return;
            // The next read starts only after all n bytes are written, so the buffer is never
            // overwritten while in use and a slow receiver slows the sender.
            boost::asio::async_write(to, boost::asio::buffer(buf.data(), n),
                                     [this, pair, &from, &to, &buf](boost::system::error_code e, size_t) {
                                         if (!e) pump(pair, from, to, buf);
                                     });
        });
    }
    void closeAll() {
        for (auto& p : pairs_) {
            boost::system::error_code ec;
            // Closing ends the pending reads and writes with an error, which stops both pumps.
            p->a.close(ec);
            p->b.close(ec);
        }
        pairs_.clear();
    }

    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_{io_};
    uint16_t target_;
    bool refusing_ = false;
    uint16_t port_ = 0;
    std::vector<std::shared_ptr<Pair>> pairs_;
    std::thread thread_;
};

} // namespace TestServer
