#pragma once
// {{key}} substitution in SVG templates. Values are XML-escaped so a label such as "P&R <3" cannot
// break the document.
#include <map>
#include <string>

namespace SvgTemplate {

std::string xmlEscape(const std::string& text);

// Replaces every {{key}} (spaces inside the braces are allowed) with the escaped parameter. Returns
// false, naming the first missing key, when a parameter is absent; an unclosed "{{" is copied as is.
bool fill(const std::string& text, const std::map<std::string, std::string>& params, std::string& out,
          std::string& missingKey);

} // namespace SvgTemplate
