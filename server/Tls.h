#pragma once
// The server's certificate: given files, or a self-signed one for local use made on first start.
#include <string>

namespace Server {

// Writes a new EC P-256 key (mode 0600) and a self-signed certificate for localhost and 127.0.0.1, valid
// ten years, unless both files exist already. False with a reason on failure.
bool ensureSelfSignedCertificate(const std::string& certPath, const std::string& keyPath, std::string& error);

} // namespace Server
