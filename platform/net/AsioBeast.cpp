// The compiled part of Asio and Beast (sockets, the reactor, TLS, the WebSocket handshake and framing),
// built once here for every program and test that links brivanta_net, instead of inline in each file
// that includes them (BOOST_ASIO_SEPARATE_COMPILATION / BOOST_BEAST_SEPARATE_COMPILATION, set on
// Boost::headers in this folder's CMakeLists.txt).
#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>
