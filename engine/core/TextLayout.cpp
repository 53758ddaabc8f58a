/*
 * Turns a string into positioned lines and then into one image. layoutText() cuts the text into
 * paragraphs, wraps each against the box width by asking the rasterizer for widths, and works out
 * the offsets once the number of lines and the widest one are known. renderLayout() takes that
 * result and must get the same font and pixel size, or the glyphs will not match the measured
 * widths.
 */
#include "engine/core/TextLayout.h"

#include <algorithm>

#include "engine/core/TextRasterizer.h"

namespace {

// Splits a word that is wider than the box into pieces that fit, at code point boundaries.
void breakWord(TextRasterizer& r, const std::string& font, int px, const std::string& word, int boxWidth,
               std::vector<std::string>& out, std::string& rest) {
    std::string piece;
    size_t i = 0;
    while (i < word.size()) {
        size_t len = 1;
        while (i + len < word.size() && (static_cast<unsigned char>(word[i + len]) & 0xC0) == 0x80) ++len;
        std::string next = piece + word.substr(i, len);
        // A piece is closed only when it holds something, so a character wider than the box still
        // gets a line of its own and the loop moves on. With 10 pixels per character and a box of
        // 25, "abcde" gives "ab" and "cd", and "e" is left over.
        if (!piece.empty() && r.measure(font, px, next) > boxWidth) {
            out.push_back(piece);
            piece = word.substr(i, len);
        } else {
            piece = std::move(next);
        }
        i += len;
    }
    // The last piece is not a finished line: the caller goes on with it, so the next word can join
    // it if it fits.
    rest = piece;
}

void wrapParagraph(TextRasterizer& r, const std::string& font, int px, const std::string& para, int boxWidth,
                   std::vector<std::string>& out) {
    if (boxWidth <= 0) {
        out.push_back(para);
        return;
    }
    std::vector<std::string> words;
    size_t start = 0;
    while (true) {
        size_t sp = para.find(' ', start);
        // Each single space separates, so a run of spaces gives empty words, and joining them
        // again keeps the run: "a  b" becomes "a", "", "b".
        words.push_back(para.substr(start, sp == std::string::npos ? std::string::npos : sp - start));
        if (sp == std::string::npos) break;
        start = sp + 1;
    }
    std::string line;
    // An empty line may already be started, by a leading space for example; testing line.empty()
    // instead would lose that space.
    bool lineStarted = false;
    for (const auto& w : words) {
        std::string candidate = lineStarted ? line + " " + w : w;
        if (r.measure(font, px, candidate) <= boxWidth) {
            line = std::move(candidate);
            lineStarted = true;
            continue;
        }
        if (lineStarted) out.push_back(line);
        if (r.measure(font, px, w) > boxWidth) {
            breakWord(r, font, px, w, boxWidth, out, line);
        } else {
            line = w;
        }
        lineStarted = true;
    }
    out.push_back(line);
}

} // namespace

TextLayout layoutText(TextRasterizer& r, const std::string& font, int pixelSize, const std::string& utf8, int boxWidth,
                      int boxHeight, TextAlignment h, VerticalTextAlignment v) {
    TextLayout layout;
    FontMetrics m;
    if (!r.metrics(font, pixelSize, m) || m.lineHeight <= 0) m.lineHeight = std::max(1, pixelSize);
    layout.lineHeight = m.lineHeight;

    std::vector<std::string> texts;
    size_t start = 0;
    while (true) {
        size_t nl = utf8.find('\n', start);
        std::string para = utf8.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        // Text with "\r\n" line ends would otherwise have the '\r' measured and drawn.
        if (!para.empty() && para.back() == '\r') para.pop_back();
        wrapParagraph(r, font, pixelSize, para, boxWidth, texts);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }

    int widest = 0;
    for (auto& t : texts) {
        TextLine line;
        line.width = t.empty() ? 0 : r.measure(font, pixelSize, t);
        line.text = std::move(t);
        widest = std::max(widest, line.width);
        layout.lines.push_back(std::move(line));
    }
    int total = static_cast<int>(layout.lines.size()) * m.lineHeight;
    layout.width = boxWidth > 0 ? boxWidth : widest;
    layout.height = boxHeight > 0 ? boxHeight : total;
    int top = 0;
    // Text taller than the box gets a negative top: 100 pixels of lines centred in a box of 40
    // start at -30, and renderLayout() cuts what sticks out.
    if (v == VerticalTextAlignment::Center) top = (layout.height - total) / 2;
    if (v == VerticalTextAlignment::Bottom) top = layout.height - total;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        TextLine& l = layout.lines[i];
        l.y = top + static_cast<int>(i) * m.lineHeight;
        int free = layout.width - l.width;
        l.x = h == TextAlignment::Left ? 0 : h == TextAlignment::Center ? free / 2 : free;
    }
    return layout;
}

// A line that cannot be rendered is skipped and the rest still drawn, so false can come with a
// partly filled image; a layout without area gives false and an empty one.
bool renderLayout(TextRasterizer& r, const std::string& font, int pixelSize, const TextLayout& layout, Image& out) {
    out = Image{};
    if (layout.width <= 0 || layout.height <= 0) return false;
    out.width = layout.width;
    out.height = layout.height;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    bool ok = true;
    for (const auto& l : layout.lines) {
        if (l.text.empty() || l.y >= out.height || l.y + layout.lineHeight <= 0) continue;
        Image line;
        if (!r.renderLine(font, pixelSize, l.text, line) || line.empty()) {
            ok = false;
            continue;
        }
        for (int y = 0; y < line.height; ++y) {
            int dy = l.y + y;
            if (dy < 0 || dy >= out.height) continue;
            for (int x = 0; x < line.width; ++x) {
                int dx = l.x + x;
                if (dx < 0 || dx >= out.width) continue;
                const uint8_t* s = &line.pixels[(static_cast<size_t>(y) * line.width + x) * 4];
                uint8_t* d = &out.pixels[(static_cast<size_t>(dy) * out.width + dx) * 4];
                // Source-over for premultiplied pixels, for line images that overlap. A source of
                // 128 with alpha 128 over 255 gives 128 + (255 * 127 + 127) / 255 = 255; as long
                // as no colour exceeds its alpha, the sum stays within a byte.
                unsigned inv = 255u - s[3];
                for (int k = 0; k < 4; ++k) d[k] = static_cast<uint8_t>(s[k] + (d[k] * inv + 127) / 255);
            }
        }
    }
    return ok;
}
