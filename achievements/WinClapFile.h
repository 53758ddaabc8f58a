#pragma once
// "winclap.bin": plain text, one line per achievement in ascending byte order of the titles, each the
// title, "=", then "1" (earned) or "0", then a line feed. Reading is forgiving: a line without "=" is
// skipped, CR before the line feed is dropped, nothing after "=" means not earned, anything but "0"
// means earned, and only the fourteen known titles are kept (the rest start not earned).
#include <map>
#include <string>

namespace WinClapFile {

constexpr const char* FILE_NAME = "winclap.bin";
// Far beyond the fourteen lines; a larger file is not read.
constexpr size_t MAX_BYTES = 64u << 10;

using Flags = std::map<std::string, bool>;

// Every known title, earned as the text says.
Flags parse(const std::string& text);
// All fourteen titles, not earned.
Flags fresh();
std::string serialize(const Flags& flags);

} // namespace WinClapFile
