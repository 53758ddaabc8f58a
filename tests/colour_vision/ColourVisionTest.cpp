// The six category colours as the board and the category panel really render them, seen through the
// three common colour-vision deficiencies: every pair of categories must stay apart by colour
// (CIEDE2000 ΔE of at least 20) or, where colour alone does not do it, by a different pictogram.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/art/ArtCatalogue.h"
#include "engine/platform/Log.h"

namespace {

using Rgb = std::array<double, 3>; // linear RGB, 0..1
using Lab = std::array<double, 3>;
using Matrix = std::array<std::array<double, 3>, 3>;

// Machado, Oliveira & Fernandes (2009), "A Physiologically-based Model for Simulation of Color
// Vision Deficiency", IEEE TVCG 15(6), table of matrices at severity 1.0; applied to linear RGB.
struct Deficiency {
    const char* name;
    Matrix m;
};
const Deficiency DEFICIENCIES[] = {
    {"normal vision", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia", {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia", {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia", {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};
const double MIN_DELTA_E = 20.0;

double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

Rgb simulate(const Rgb& c, const Matrix& m) {
    Rgb out{};
    for (int r = 0; r < 3; ++r)
        out[r] = std::clamp(m[r][0] * c[0] + m[r][1] * c[1] + m[r][2] * c[2], 0.0, 1.0);
    return out;
}

// Linear sRGB -> CIELAB, D65 white.
Lab toLab(const Rgb& c) {
    double x = 0.4124564 * c[0] + 0.3575761 * c[1] + 0.1804375 * c[2];
    double y = 0.2126729 * c[0] + 0.7151522 * c[1] + 0.0721750 * c[2];
    double z = 0.0193339 * c[0] + 0.1191920 * c[1] + 0.9503041 * c[2];
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    double fx = f(x / 0.95047), fy = f(y), fz = f(z / 1.08883);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double deg(double r) { return r * 180.0 / M_PI; }
double rad(double d) { return d * M_PI / 180.0; }

// CIEDE2000 (Sharma, Wu & Dalal 2005), kL = kC = kH = 1.
double deltaE2000(const Lab& p, const Lab& q) {
    double c1 = std::hypot(p[1], p[2]), c2 = std::hypot(q[1], q[2]);
    double cb7 = std::pow((c1 + c2) / 2, 7);
    double g = 0.5 * (1 - std::sqrt(cb7 / (cb7 + std::pow(25.0, 7))));
    double a1 = (1 + g) * p[1], a2 = (1 + g) * q[1];
    double c1p = std::hypot(a1, p[2]), c2p = std::hypot(a2, q[2]);
    auto hue = [](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    double h1 = hue(p[2], a1), h2 = hue(q[2], a2);
    double dL = q[0] - p[0], dC = c2p - c1p, dh = 0;
    if (c1p * c2p != 0) {
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        else if (dh < -180) dh += 360;
    }
    double dH = 2 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2));
    double lb = (p[0] + q[0]) / 2, cbp = (c1p + c2p) / 2, hb = h1 + h2;
    if (c1p * c2p != 0) {
        if (std::fabs(h1 - h2) <= 180) hb = (h1 + h2) / 2;
        else hb = (h1 + h2 < 360) ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    double t = 1 - 0.17 * std::cos(rad(hb - 30)) + 0.24 * std::cos(rad(2 * hb)) + 0.32 * std::cos(rad(3 * hb + 6)) -
               0.20 * std::cos(rad(4 * hb - 63));
    double dTheta = 30 * std::exp(-std::pow((hb - 275) / 25, 2));
    double cbp7 = std::pow(cbp, 7);
    double rc = 2 * std::sqrt(cbp7 / (cbp7 + std::pow(25.0, 7)));
    double sl = 1 + 0.015 * (lb - 50) * (lb - 50) / std::sqrt(20 + (lb - 50) * (lb - 50));
    double sc = 1 + 0.045 * cbp, sh = 1 + 0.015 * cbp * t;
    double rt = -std::sin(rad(2 * dTheta)) * rc;
    return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) + rt * (dC / sc) * (dH / sh));
}

std::string source(const std::string& relative) {
    const char* root = std::getenv("BRIVANTA_SOURCE_DIR");
    return std::string(root ? root : ".") + "/" + relative;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The pictogram a `<use>` draws: the first "#picto-NAME" at or after `from`.
std::string pictoAfter(const std::string& svg, size_t from) {
    std::smatch m;
    std::string rest = svg.substr(from);
    return std::regex_search(rest, m, std::regex("#picto-([\\w-]+)")) ? std::string(m[1]) : std::string();
}

// The pixel at design point (x, y) of a picture rendered at scale 1, as linear RGB.
Rgb pixel(const Image& img, double x, double y) {
    int px = std::clamp(int(x), 0, img.width - 1), py = std::clamp(int(y), 0, img.height - 1);
    const uint8_t* p = &img.pixels[(size_t(py) * img.width + px) * 4];
    double a = p[3] ? p[3] / 255.0 : 1.0; // premultiplied
    return {toLinear(p[0] / 255.0 / a), toLinear(p[1] / 255.0 / a), toLinear(p[2] / 255.0 / a)};
}

// The per-channel median of the samples: robust against the odd sample on a mark or an edge.
Rgb median(std::vector<Rgb> v) {
    Rgb out{};
    for (int ch = 0; ch < 3; ++ch) {
        std::sort(v.begin(), v.end(), [ch](const Rgb& a, const Rgb& b) { return a[ch] < b[ch]; });
        out[ch] = v[v.size() / 2][ch];
    }
    return out;
}

struct Category {
    std::string fill;            // the SVG fill that marks it
    std::vector<Rgb> panelSamples, boardSamples;
    std::set<std::string> pictos; // every pictogram it is drawn with
};

class ColourVision : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(art.load(source("assets/art/catalogue.json")));
        ASSERT_TRUE(art.renderPicture("elige_categoria.png", 1.0f, panel));
        ASSERT_TRUE(art.renderPicture("tablero_vacio.png", 1.0f, board));
        ASSERT_EQ(panel.width, 960);
        ASSERT_EQ(board.width, 960);
        readPanel(readFile(source("assets/art/game/elige_categoria.svg")));
        readBoard(readFile(source("assets/art/game/tablero_vacio.svg")));
    }

    // Each category button: its fill, the colour of a patch near its lower left corner (clear of
    // the pictogram and the name) and the pictogram drawn on it.
    void readPanel(const std::string& svg) {
        std::regex rect("<rect id=\"category-(\\d+)\" x=\"([\\d.]+)\" y=\"([\\d.]+)\" width=\"([\\d.]+)\" "
                        "height=\"([\\d.]+)\"[^>]* fill=\"(#[0-9A-Fa-f]{6})\"");
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator(); ++it) {
            const auto& m = *it;
            Category c;
            c.fill = m[6];
            double x = std::stod(m[2]), y = std::stod(m[3]), h = std::stod(m[5]);
            for (double dx = 10; dx <= 18; dx += 2)
                for (double dy = 10; dy <= 18; dy += 2) c.panelSamples.push_back(pixel(panel, x + dx, y + h - dy));
            c.pictos.insert(pictoAfter(svg, size_t(m.position(0))));
            categories.push_back(c);
        }
    }

    // Each square of a category's colour: points between its centre and its corners, and its mark.
    void readBoard(const std::string& svg) {
        std::regex square("<path id=\"square-(\\d+)\" class=\"square\" d=\"([^\"]*)\" fill=\"(#[0-9A-Fa-f]{6})\"");
        std::regex point("(-?[\\d.]+),(-?[\\d.]+)");
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), square); it != std::sregex_iterator(); ++it) {
            const auto& m = *it;
            auto cat = std::find_if(categories.begin(), categories.end(), [&](const Category& c) { return c.fill == m[3]; });
            if (cat == categories.end()) continue; // the grey squares belong to no category
            ++squares;
            std::string d = m[2];
            std::vector<std::pair<double, double>> pts;
            for (auto p = std::sregex_iterator(d.begin(), d.end(), point); p != std::sregex_iterator(); ++p)
                pts.push_back({std::stod((*p)[1]), std::stod((*p)[2])});
            double cx = 0, cy = 0;
            for (auto& p : pts) cx += p.first / pts.size(), cy += p.second / pts.size();
            for (auto& p : pts)
                cat->boardSamples.push_back(pixel(board, cx + 0.7 * (p.first - cx), cy + 0.7 * (p.second - cy)));
            size_t mark = svg.find("id=\"mark-" + std::string(m[1]) + "\"");
            ASSERT_NE(mark, std::string::npos) << "square " << m[1] << " has no mark";
            cat->pictos.insert(pictoAfter(svg, svg.rfind('<', mark)));
        }
    }

    ArtCatalogue art;
    Image panel, board;
    std::vector<Category> categories;
    int squares = 0;
};

TEST_F(ColourVision, EveryPairOfCategoriesStaysApartByColourOrPictogram) {
    ASSERT_EQ(categories.size(), 6u);
    EXPECT_GT(squares, 30);
    std::set<std::string> allPictos;
    for (const auto& c : categories) {
        // One pictogram per category, the same on its panel button and on every square of its colour.
        EXPECT_EQ(c.pictos.size(), 1u) << c.fill;
        EXPECT_FALSE(c.pictos.begin()->empty()) << c.fill;
        allPictos.insert(*c.pictos.begin());
        // The samples really are the category's colour: the board's sheen shifts it only a little.
        EXPECT_LT(deltaE2000(toLab(median(c.panelSamples)), toLab(median(c.boardSamples))), 8.0) << c.fill;
    }
    for (const char* where : {"panel", "board"}) {
        for (const auto& def : DEFICIENCIES) {
            for (size_t i = 0; i < categories.size(); ++i)
                for (size_t j = i + 1; j < categories.size(); ++j) {
                    const auto& a = categories[i];
                    const auto& b = categories[j];
                    bool onPanel = std::string(where) == "panel";
                    Lab la = toLab(simulate(median(onPanel ? a.panelSamples : a.boardSamples), def.m));
                    Lab lb = toLab(simulate(median(onPanel ? b.panelSamples : b.boardSamples), def.m));
                    double de = deltaE2000(la, lb);
                    bool byPicto = *a.pictos.begin() != *b.pictos.begin();
                    EXPECT_TRUE(de >= MIN_DELTA_E || byPicto)
                        << where << ", " << def.name << ": " << a.fill << " and " << b.fill << " differ by ΔE "
                        << de << " and share the pictogram " << *a.pictos.begin();
                    if (de < MIN_DELTA_E)
                        std::printf("%s, %s: %s / %s ΔE00 %.1f, told apart by %s / %s\n", where, def.name,
                                    a.fill.c_str(), b.fill.c_str(), de, a.pictos.begin()->c_str(), b.pictos.begin()->c_str());
                }
        }
    }
    EXPECT_EQ(allPictos.size(), 6u);
}

// The colour science itself, against published values: Sharma et al.'s CIEDE2000 test pairs and the
// simulations' fixed points.
TEST(ColourScience, MatchesPublishedValues) {
    struct Pair {
        Lab a, b;
        double de;
    };
    const Pair pairs[] = {
        {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
        {{50.0, -1.3802, -84.2814}, {50.0, 0.0, -82.7485}, 1.0000},
        {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
    };
    for (const auto& p : pairs) EXPECT_NEAR(deltaE2000(p.a, p.b), p.de, 1e-4);
    // White and black stay put under every simulation; white is L* 100.
    for (const auto& def : DEFICIENCIES) {
        Lab w = toLab(simulate({1, 1, 1}, def.m));
        EXPECT_NEAR(w[0], 100.0, 0.1) << def.name;
        EXPECT_NEAR(std::hypot(w[1], w[2]), 0.0, 0.5) << def.name;
    }
    // Protanopia and deuteranopia fold red and green together; tritanopia keeps them apart.
    Rgb red{toLinear(0.8), toLinear(0.2), toLinear(0.2)}, green{toLinear(0.45), toLinear(0.55), toLinear(0.2)};
    EXPECT_GT(deltaE2000(toLab(red), toLab(green)), 30.0);
    EXPECT_LT(deltaE2000(toLab(simulate(red, DEFICIENCIES[1].m)), toLab(simulate(green, DEFICIENCIES[1].m))),
              deltaE2000(toLab(simulate(red, DEFICIENCIES[3].m)), toLab(simulate(green, DEFICIENCIES[3].m))));
}

} // namespace
