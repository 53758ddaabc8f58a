// The game screen's pictures that the layout depends on, checked against the layout globals: the
// board's squares under the pin places, the category panel's touch areas, the start and results panels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Layout.h"

namespace {

// A point in design units with y up, because polygon() flips the SVG's y while filling it.
struct P {
    double x, y;
};

// The path starts from the working directory when the variable is unset. The stream is not
// checked, so a missing file comes back as an empty string; in that case element() finds nothing
// and the caller's ASSERT stops the test.
std::string readArt(const std::string& relative) {
    const char* root = std::getenv("BRIVANTA_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/assets/art/game/" + relative);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Attributes of the element with the given id, or an empty map.
std::map<std::string, std::string> element(const std::string& svg, const std::string& id) {
    std::map<std::string, std::string> attrs;
    std::smatch m;
    // The closing quote after the id keeps "square-1" from matching "square-10". Since [^>]* also
    // crosses line breaks, a tag may spread over several lines, but id itself needs a plain space
    // before it. The id goes into the pattern unescaped, so it must hold no regex characters;
    // letters, digits and hyphens are fine.
    if (!std::regex_search(svg, m, std::regex("<\\w+([^>]* id=\"" + id + "\"[^>]*)>"))) return attrs;
    // A named copy is needed because the regex iterator below points into this string while it
    // runs.
    std::string rest = m[1];
    std::regex attr("([\\w:-]+)=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(rest.begin(), rest.end(), attr); it != std::sregex_iterator(); ++it)
        attrs[(*it)[1]] = (*it)[2];
    return attrs;
}

// A missing attribute makes at() throw, and text that doesn't start with a number makes stod
// throw, so neither can pass as zero.
double num(const std::map<std::string, std::string>& a, const std::string& key) { return std::stod(a.at(key)); }

// Design units have y up; the SVGs have y down on a 640-unit-high picture.
double designY(double svgY) { return 640.0 - svgY; }

// Collects each "x,y" pair and skips the path letters, so "M10,600 L50,600" gives (10, 40) and
// (50, 40). It fits only outlines of absolute, straight-line points with a comma inside each pair:
// a curve's control points would be taken for corners, and relative steps for positions.
std::vector<P> polygon(const std::string& d) {
    std::vector<P> out;
    std::regex pair("(-?[0-9.]+),(-?[0-9.]+)");
    for (auto it = std::sregex_iterator(d.begin(), d.end(), pair); it != std::sregex_iterator(); ++it)
        out.push_back({std::stod((*it)[1]), designY(std::stod((*it)[2]))});
    return out;
}

// Even-odd test: counts the edges crossed by a ray from p towards larger x. j trails i and starts
// at the last corner, so the closing edge is included. Comparing with a strict > on both ends
// counts a corner shared by two edges once and skips level edges, which also keeps the division
// away from zero.
bool inside(const std::vector<P>& poly, P p) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
            p.x < poly[i].x + (p.y - poly[i].y) * (poly[j].x - poly[i].x) / (poly[j].y - poly[i].y))
            in = !in;
    return in;
}

double edgeDistance(const std::vector<P>& poly, P p) {
    double best = 1e9;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        double vx = poly[i].x - poly[j].x, vy = poly[i].y - poly[j].y;
        // Projects p onto the edge's line, where t = 0 is corner j and t = 1 is corner i. The
        // clamp below keeps the nearest point on the edge itself. A repeated corner gives 0/0
        // here; fmin then drops the NaN and returns 1, so the distance to that corner is measured.
        double t = ((p.x - poly[j].x) * vx + (p.y - poly[j].y) * vy) / (vx * vx + vy * vy);
        t = std::fmax(0, std::fmin(1, t));
        best = std::fmin(best, std::hypot(p.x - poly[j].x - t * vx, p.y - poly[j].y - t * vy));
    }
    return best;
}

// Shoelace sums over the edges, where a ends as twice the signed area, hence 3 * a instead of the
// usual six times the area. The sign cancels in the division, so the winding direction, which the
// y flip reverses, does not matter. A unit square at the origin gives a = 2 and cx = 3, so x = 3 /
// 6 = 0.5. An outline without area would divide by zero.
P centroid(const std::vector<P>& poly) {
    double a = 0, cx = 0, cy = 0;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        double cr = poly[j].x * poly[i].y - poly[i].x * poly[j].y;
        a += cr;
        cx += (poly[j].x + poly[i].x) * cr;
        cy += (poly[j].y + poly[i].y) * cr;
    }
    return {cx / (3 * a), cy / (3 * a)};
}

// The board's colours by square (the rules' table) and the fill of each colour.
const int SQUARE_COLOURS[42] = {2, 1, 0, 6, 2, 3, 4, 6, 1, 0, 5, 6, 0, 1, 2, 3, 4, 5, 6, 0, 2,
                                1, 5, 4, 3, 2, 1, 0, 6, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 5, 4, 3};
// Compared as text with the SVG's fill attribute, so letter case counts. The first six are also
// the fills of the category cards, in category order; the last is used by the board alone.
const char* const FILLS[7] = {"#3FA34D", "#F2C12E", "#3BA7E0", "#E2539B", "#8C5A3C", "#F07F22", "#9AA0A6"};

TEST(BoardPicture, SquaresLieUnderTheirPinPlacesInTheirColours) {
    const std::string svg = readArt("tablero_vacio.svg");
    ASSERT_FALSE(svg.empty()) << "set BRIVANTA_SOURCE_DIR to the repository";
    for (int q = 0; q < Common::BOARD_SQUARE_COUNT; ++q) {
        SCOPED_TRACE("square " + std::to_string(q));
        auto tile = element(svg, "square-" + std::to_string(q));
        ASSERT_FALSE(tile.empty());
        EXPECT_EQ(tile["fill"], FILLS[SQUARE_COLOURS[q]]);
        std::vector<P> poly = polygon(tile["d"]);
        ASSERT_GE(poly.size(), 4u);

        // These points are in design units like the converted outline, so this test needs no
        // Common::init.
        const auto& places = Common::SQUARE_DESIGN_POINTS[q];
        P c = centroid(poly);
        EXPECT_LT(std::hypot(c.x - places[0].x, c.y - places[0].y), 8.0) << "tile centre far from place 0";
        for (int k = 0; k < Common::PIN_PLACE_COUNT; ++k) {
            P p{places[k].x, places[k].y};
            EXPECT_TRUE(inside(poly, p)) << "place " << k;
            // edgeDistance() has no sign and would accept a point well outside the tile, so it
            // only means something together with the inside() check above.
            EXPECT_GE(edgeDistance(poly, p), 2.0) << "place " << k << " on the tile's edge";
        }

        // The square's pictogram is centred on place 0.
        auto mark = element(svg, "mark-" + std::to_string(q));
        ASSERT_FALSE(mark.empty());
        EXPECT_NEAR(num(mark, "x") + num(mark, "width") / 2, places[0].x, 0.01);
        EXPECT_NEAR(designY(num(mark, "y") + num(mark, "height") / 2), places[0].y, 2.0);
    }
}

// The tests read pixel globals that Common::init fills. A fatal failure in SetUp keeps the test
// body from running, so values left by another window are not compared.
class PanelPictures : public ::testing::Test {
protected:
    // On a 960 x 640 window pixels equal design units.
    void SetUp() override { ASSERT_TRUE(Common::init(960, 640, 1)); }
};

TEST_F(PanelPictures, CategoryCardsCoverTheTouchAreas) {
    const std::string svg = readArt("elige_categoria.svg");
    for (int c = 0; c < 6; ++c) {
        auto card = element(svg, "category-" + std::to_string(c));
        ASSERT_FALSE(card.empty()) << c;
        const Rect& r = Common::QUESTION_ANY_RECTS[c];
        EXPECT_EQ(card["fill"], FILLS[c]) << "category " << c;
        EXPECT_FLOAT_EQ(num(card, "x"), r.origin.x);
        EXPECT_FLOAT_EQ(num(card, "width"), r.size.width);
        EXPECT_FLOAT_EQ(num(card, "height"), r.size.height);
        // An SVG rectangle starts at its top edge and a Rect at its bottom edge, so the height is
        // added before the flip: y = 100 with height 200 gives 640 - 300 = 340.
        EXPECT_FLOAT_EQ(designY(num(card, "y") + num(card, "height")), r.origin.y);
    }
}

TEST_F(PanelPictures, ResultsRowsSitBehindTheirLabelsAndValues) {
    const std::string svg = readArt("resumen_partida.svg");
    for (int i = 0; i < Common::BOARD_RESULTS_ROWS; ++i) {
        auto row = element(svg, "results-row-" + std::to_string(i));
        ASSERT_FALSE(row.empty()) << i;
        EXPECT_FLOAT_EQ(designY(num(row, "y") + num(row, "height") / 2), Common::BOARD_RESULTS_LABEL_COORDS[i].y);
        EXPECT_LT(num(row, "x"), Common::BOARD_RESULTS_LABEL_COORDS[i].x);
        EXPECT_GT(num(row, "x") + num(row, "width"), Common::BOARD_RESULTS_VALUE_COORDS[i].x);
    }
    auto summary = element(svg, "results-summary");
    ASSERT_FALSE(summary.empty());
    // After the flip the top is the larger number: y = 500 with height 80 gives top = 140 and
    // bottom = 60.
    const double top = designY(num(summary, "y")), bottom = designY(num(summary, "y") + num(summary, "height"));
    for (const Point& p : {Common::BOARD_RESULTS_CONGRAT_COORD, Common::BOARD_RESULTS_TOTAL_COORD}) {
        EXPECT_LT(p.y, top);
        EXPECT_GT(p.y, bottom);
    }
}

TEST_F(PanelPictures, StartPanelPlacesNamesDiceAndResultLine) {
    const std::string svg = readArt("quien_comienza.svg");
    const Point names[2] = {Common::WHO_STARTS_PLAYER1_NAME_COORD, Common::WHO_STARTS_PLAYER2_NAME_COORD};
    const Point dice[2] = {Common::WHO_STARTS_PLAYER1_DICE_COORD, Common::WHO_STARTS_PLAYER2_DICE_COORD};
    for (int i = 0; i < 2; ++i) {
        auto plate = element(svg, "who-name-" + std::to_string(i));
        auto die = element(svg, "who-die-" + std::to_string(i));
        ASSERT_FALSE(plate.empty());
        ASSERT_FALSE(die.empty());
        EXPECT_FLOAT_EQ(num(plate, "x") + num(plate, "width") / 2, names[i].x);
        EXPECT_FLOAT_EQ(designY(num(plate, "y") + num(plate, "height") / 2), names[i].y);
        // The die's cx and cy already mark its centre, while the plates give a corner and need
        // half their size added.
        EXPECT_FLOAT_EQ(num(die, "cx"), dice[i].x);
        EXPECT_FLOAT_EQ(designY(num(die, "cy")), dice[i].y);
    }
    auto result = element(svg, "who-result");
    ASSERT_FALSE(result.empty());
    EXPECT_FLOAT_EQ(num(result, "x") + num(result, "width") / 2, Common::WHO_STARTS_PLAYER_WIN_COORD.x);
    EXPECT_FLOAT_EQ(designY(num(result, "y") + num(result, "height") / 2), Common::WHO_STARTS_PLAYER_WIN_COORD.y);
}

} // namespace
