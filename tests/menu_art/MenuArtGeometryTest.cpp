// The menus' and panels' pictures that the layout depends on, checked against the layout globals:
// the volume track under the slider, the shop tabs over their touch areas, the pack list's width,
// the text areas of the text and help panels, and the boxes under the name and log-in fields.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "foundation/Layout.h"

namespace {

std::string readFile(const std::string& relative) {
    const char* root = std::getenv("BRIVANTA_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/assets/art/" + relative);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A rectangle of a picture in design units, y up (the SVGs are 640 units high with y down).
struct Box {
    double left = 0, bottom = 0, right = 0, top = 0;
    bool found = false;
};

Box rectById(const std::string& svg, const std::string& id) {
    Box b;
    std::smatch m;
    if (!std::regex_search(svg, m, std::regex("<rect id=\"" + id + "\"([^>]*)>"))) return b;
    std::string rest = m[1];
    std::map<std::string, double> a;
    std::regex attr("\\s(x|y|width|height)=\"([-0-9.]+)\"");
    for (auto it = std::sregex_iterator(rest.begin(), rest.end(), attr); it != std::sregex_iterator(); ++it)
        a[(*it)[1]] = std::stod((*it)[2]);
    b = {a["x"], 640.0 - a["y"] - a["height"], a["x"] + a["width"], 640.0 - a["y"], true};
    return b;
}

// The design size of a catalogue entry of menus.json.
bool designSize(const std::string& catalogue, const std::string& name, double& w, double& h) {
    std::smatch m;
    // Appended piece by piece: GCC 12 at -O3 sees an overlapping copy in "literal" + std::string.
    std::string pattern = "\"";
    pattern += std::regex_replace(name, std::regex("\\."), "\\.");
    pattern += "\": \\{[\\s\\S]*?\"size\": \\[\\s*([0-9.]+),\\s*([0-9.]+)";
    std::regex re(pattern);
    if (!std::regex_search(catalogue, m, re)) return false;
    w = std::stod(m[1]);
    h = std::stod(m[2]);
    return true;
}

// A text area (top left, width, height) lies inside a box.
void expectEncloses(const Box& box, const Point& topLeft, double width, double height, const std::string& what) {
    ASSERT_TRUE(box.found) << what;
    EXPECT_LE(box.left, topLeft.x) << what;
    EXPECT_GE(box.right, topLeft.x + width) << what;
    EXPECT_GE(box.top, topLeft.y) << what;
    EXPECT_LE(box.bottom, topLeft.y - height) << what;
}

class MenuPictures : public ::testing::Test {
protected:
    // On a 960 x 640 window pixels equal design units.
    void SetUp() override {
        ASSERT_TRUE(Common::init(960, 640, 1));
        catalogue = readFile("menus.json");
        ASSERT_FALSE(catalogue.empty());
    }
    std::string catalogue;
};

TEST_F(MenuPictures, VolumeBarAndTrackMatchTheSlider) {
    double w = 0, h = 0;
    ASSERT_TRUE(designSize(catalogue, "slider_bar.png", w, h));
    EXPECT_DOUBLE_EQ(w, Common::SOUNDS_SLIDER_SIZE_X);
    // The bar is centred on its point, so its left end is the slider's minimum.
    EXPECT_DOUBLE_EQ(Common::SOUNDS_BAR_BUTTON_COORD.x - w / 2, Common::SOUNDS_SLIDER_MIN_X);

    Box track = rectById(readFile("menus/sonidos.svg"), "volume-track");
    ASSERT_TRUE(track.found);
    EXPECT_DOUBLE_EQ(track.left, Common::SOUNDS_SLIDER_MIN_X);
    EXPECT_DOUBLE_EQ(track.right, Common::SOUNDS_SLIDER_MIN_X + Common::SOUNDS_SLIDER_SIZE_X);
    EXPECT_DOUBLE_EQ(track.top - track.bottom, h);
    EXPECT_DOUBLE_EQ((track.top + track.bottom) / 2, Common::SOUNDS_BAR_BUTTON_COORD.y);
}

TEST_F(MenuPictures, EveryTabPictureDrawsTheThreeTabsOnTheirTouchAreas) {
    for (const char* picture : {"tab_tienda", "tab_dificultad", "tab_temas"}) {
        const std::string svg = readFile(std::string("menus/") + picture + ".svg");
        for (int t = 0; t < 3; ++t) {
            const Rect& r = Common::SHOP_TAB_RECTS[t];
            Box tab = rectById(svg, "tab-" + std::to_string(t));
            ASSERT_TRUE(tab.found) << picture << " tab " << t;
            EXPECT_DOUBLE_EQ(tab.left, r.origin.x) << picture << " tab " << t;
            EXPECT_DOUBLE_EQ(tab.right, r.origin.x + r.size.width) << picture << " tab " << t;
            EXPECT_DOUBLE_EQ(tab.top, r.origin.y + r.size.height) << picture << " tab " << t;
            EXPECT_LE(tab.bottom, r.origin.y) << picture << " tab " << t;
        }
        Box coin = rectById(svg, "coin-plate");
        ASSERT_TRUE(coin.found) << picture;
        EXPECT_LT(coin.left, Common::SHOP_VC_COORD.x);
        EXPECT_GT(coin.right, Common::SHOP_VC_COORD.x + 60); // room for a few digits
        EXPECT_NEAR((coin.top + coin.bottom) / 2, Common::SHOP_VC_COORD.y, 3);
    }
    const std::string featured = readFile("menus/tab_dificultad.svg");
    expectEncloses(rectById(featured, "pack-list"), Common::SHOP_PACK_CONTENT_COORD, Common::SHOP_PACK_CONTENT_WIDTH,
                   Common::SHOP_PACK_CONTENT_HEIGHT, "pack list");
}

TEST_F(MenuPictures, FourPacksFillTheListAndSixScroll) {
    // Neighbouring pack pictures overlap by 20 units in the list.
    const char* const packs[] = {"astuto", "culto", "sabio", "genio", "seriestv", "argentina",
                                 "cine", "musica", "espana", "futbol"};
    double w0 = 0, h0 = 0;
    ASSERT_TRUE(designSize(catalogue, "pack_astuto_normal.png", w0, h0));
    for (const char* p : packs)
        for (const char* state : {"normal", "selected"}) {
            double w = 0, h = 0;
            ASSERT_TRUE(designSize(catalogue, std::string("pack_") + p + "_" + state + ".png", w, h)) << p;
            EXPECT_EQ(w, w0) << p;
            EXPECT_EQ(h, h0) << p;
        }
    const double row4 = 4 * w0 - 3 * 20, row6 = 6 * w0 - 5 * 20;
    EXPECT_LE(row4, Common::SHOP_PACK_CONTENT_WIDTH);
    EXPECT_GT(row6, Common::SHOP_PACK_CONTENT_WIDTH);
    // A picture hangs from 6 units above the list's top and must end inside the list.
    EXPECT_LE(h0 - Common::SHOP_PACK_CONTENT_OFFSET, Common::SHOP_PACK_CONTENT_HEIGHT);
}

TEST_F(MenuPictures, TextAndHelpPanelsFrameTheirClippedAreas) {
    const std::string text = readFile("menus/recuadro_texto.svg");
    expectEncloses(rectById(text, "text-area"), Common::GENERICTEXT_CONTENT_COORD, Common::GENERICTEXT_CONTENT_WIDTH,
                   Common::GENERICTEXT_CONTENT_HEIGHT, "text panel");
    Box title = rectById(text, "title-plate");
    ASSERT_TRUE(title.found);
    EXPECT_DOUBLE_EQ((title.top + title.bottom) / 2, Common::GENERICTEXT_TITLE_COORD.y);

    Box help = rectById(readFile("menus/tab_ayuda_part2.svg"), "help-area");
    expectEncloses(help, Common::SHOP_CONTENT_COORD, Common::SHOP_CONTENT_WIDTH, Common::SHOP_CONTENT_HEIGHT, "help");
    // The close button stands beside the text, not on it.
    EXPECT_GT(Common::SHOP_CLOSE_BUTTON_COORD.x - 36, help.right - 12);
}

TEST_F(MenuPictures, FieldBoxesLieUnderTheScreensTextFields) {
    struct Case {
        const char* picture;
        const char* id;
        Point at;
        double width;
    };
    const double name = Common::INPUT_NAME_SIZE.width, login = Common::LOGIN_FIELD_SIZE.width;
    const Case cases[] = {
        {"elige_color_dificultad", "name-field", Common::INPUT_SINGLE_NAME_FIELD_COORD, name},
        {"ingreso_nombre", "name-field", Common::INPUT_NAME_FIELD_COORD, name},
        {"ingreso_nombre", "heading-plate", Common::PLAYER_LABEL_COORD, 200},
        {"login", "field-login_mail", Common::LOGIN_LOGIN_MAIL_FIELD_COORD, login},
        {"login", "field-login_pass", Common::LOGIN_LOGIN_PASS_FIELD_COORD, login},
        {"usuario_nuevo", "field-create_mail", Common::LOGIN_CREATE_MAIL_FIELD_COORD, login},
        {"usuario_nuevo", "field-create_pass", Common::LOGIN_CREATE_PASS_FIELD_COORD, login},
        {"usuario_nuevo", "field-create_pass2", Common::LOGIN_CREATE_PASS2_FIELD_COORD, login},
        {"recuperar_contrasena", "field-pass_mail", Common::LOGIN_PASS_MAIL_FIELD_COORD, login},
        {"atencion", "message-board", Common::GOHOME_LABEL_COORD, 780},
    };
    for (const auto& c : cases) {
        Box b = rectById(readFile(std::string("menus/") + c.picture + ".svg"), c.id);
        ASSERT_TRUE(b.found) << c.picture << " " << c.id;
        EXPECT_NEAR((b.left + b.right) / 2, c.at.x, 0.01) << c.picture << " " << c.id;
        EXPECT_GE(b.right - b.left, c.width) << c.picture << " " << c.id;
        EXPECT_LT(b.bottom, c.at.y) << c.picture << " " << c.id;
        EXPECT_GT(b.top, c.at.y) << c.picture << " " << c.id;
    }
}

} // namespace
