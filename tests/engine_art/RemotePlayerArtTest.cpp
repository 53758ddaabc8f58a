// The pictures of a player who is not at this screen (the "…_computador.png" question cards and
// answer banners) stand behind the computer's turns and behind the replayed turns of a remote human
// player alike, so their words must not say the player is the computer.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "engine/platform/Files.h"

#include "ArtFixtures.h"

namespace {

TEST(RemotePlayerArt, TheRemotePlayersPicturesNameNoComputer) {
    struct Case {
        const char* file;
        const char* part; // where the words of those pictures start ("" = the whole picture)
    };
    // The question card shows its badge only on those pictures; the banner is theirs alone.
    const Case cases[] = {{"question.svg", "<g display=\"{{badge}}\">"}, {"banner_npc.svg", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string svg;
        ASSERT_TRUE(Files::readFile(sourcePath(std::string("assets/art/game/templates/") + c.file), svg));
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
