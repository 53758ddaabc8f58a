// brivanta-server: accounts, documents and turn-based rooms for Brivanta over WebSocket and TLS.
#include <cstdio>

#include "server/Config.h"
#include "server/Server.h"

int main(int argc, char** argv) {
    Server::Config config;
    std::string error;
    if (!Server::parseConfig(argc, argv, config, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    return Server::run(config);
}
