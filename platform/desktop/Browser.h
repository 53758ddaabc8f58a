#pragma once
// Opens a link in the desktop's browser through xdg-open, started with an argument vector (never a
// shell), so nothing in the link is interpreted. Only https:// links are opened.
#include <string>

namespace Browser {

constexpr size_t MAX_URL_BYTES = 2048;

// An https:// link with a host, printable ASCII only (no space, quote or control character), no
// longer than MAX_URL_BYTES.
bool isAllowedUrl(const std::string& url);
// Starts "xdg-open URL" found on PATH and returns without waiting for it; false (logged) for a link
// that is not allowed or when xdg-open cannot be started.
bool open(const std::string& url);

} // namespace Browser
