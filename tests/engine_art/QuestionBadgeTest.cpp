// The question pictures of a player who is not at this screen ("…_computador.png") stand behind the
// computer's turns and behind the replayed turns of a remote human player alike, so the badge on
// them must not say the player is the computer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

TEST(QuestionBadge, NamesNoComputerSinceRemotePlayersShareIt) {
    const char* src = std::getenv("BRIVANTA_SOURCE_DIR");
    std::ifstream in(std::string(src ? src : ".") + "/assets/art/game/templates/question.svg");
    ASSERT_TRUE(in) << "the question template";
    std::stringstream text;
    text << in.rdbuf();
    const std::string svg = text.str();
    // The badge is the group the computer's pictures switch on.
    const size_t start = svg.find("<g display=\"{{badge}}\">");
    ASSERT_NE(start, std::string::npos);
    const std::string badge = svg.substr(start, svg.find("</g>", start) - start);
    const std::regex words(">([^<]+)</text>");
    int texts = 0;
    for (auto it = std::sregex_iterator(badge.begin(), badge.end(), words); it != std::sregex_iterator(); ++it) {
        ++texts;
        const std::string said = (*it)[1];
        EXPECT_EQ(said.find("COMPUTADOR"), std::string::npos) << said;
    }
    EXPECT_GT(texts, 0) << "the badge says whose turn it is";
}

} // namespace
