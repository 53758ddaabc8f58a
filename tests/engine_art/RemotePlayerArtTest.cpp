// The pictures of a player who is not at this screen (the "…_computador.png" question cards and
// answer banners) stand behind the computer's turns and behind the replayed turns of a remote human
// player alike, so their words must not say the player is the computer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

std::string readTemplate(const std::string& name) {
    const char* src = std::getenv("BRIVANTA_SOURCE_DIR");
    std::ifstream in(std::string(src ? src : ".") + "/assets/art/game/templates/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RemotePlayerArt, TheRemotePlayersPicturesNameNoComputer) {
    struct Case {
        const char* file;
        const char* part; // where the words of those pictures start ("" = the whole picture)
    };
    // The question card shows its badge only on those pictures; the banner is theirs alone.
    const Case cases[] = {{"question.svg", "<g display=\"{{badge}}\">"}, {"banner_npc.svg", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string svg = readTemplate(c.file);
        ASSERT_FALSE(svg.empty());
        const size_t start = svg.find(c.part);
        ASSERT_NE(start, std::string::npos);
        const size_t end = *c.part ? svg.find("</g>", start) : svg.size();
        const std::string part = svg.substr(start, end - start);
        const std::regex words(">([^<{]+)</text>");
        int texts = 0;
        for (auto it = std::sregex_iterator(part.begin(), part.end(), words); it != std::sregex_iterator(); ++it) {
            ++texts;
            const std::string said = (*it)[1];
            EXPECT_EQ(said.find("COMPUTADOR"), std::string::npos) << said;
        }
        EXPECT_GT(texts, 0) << "the picture says whose turn it is";
    }
}

} // namespace
