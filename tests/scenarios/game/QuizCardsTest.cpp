// The question picture has a card for every answer and no more: a two-answer question shows its two
// cards centred where the three of a three-answer question stand, the answers' buttons lie on their
// cards, and all of it stays inside the panel, for the player and for the computer, at the three
// window sizes the shots use. Checked on drawn pixels with the real renderer off screen.
#include <algorithm>
#include <cmath>

#include "engine/core/KeyEvent.h"
#include "engine/core/Menu.h"
#include "foundation/AccessOptions.h"
#include "foundation/Layout.h"
#include "screens/game/FocusLook.h"
#include "screens/game/QuizText.h"
#include "scenarios/game/QuizProbes.h"
#include "scenarios/harness/PanelProbes.h"

namespace {
using namespace PanelProbes;
using namespace QuizProbes;

struct Case {
    int w, h;
    unsigned int answers;
    bool computer;
};
const Case CASES[] = {
    {960, 640, 2, false},  {1280, 720, 2, false}, {2560, 1440, 2, false}, {960, 640, 3, false},
    {1280, 720, 3, false}, {2560, 1440, 3, false}, {960, 640, 2, true},   {1280, 720, 2, true},
    {2560, 1440, 2, true}, {1280, 720, 3, true},
};

bool near(const Color4B& c, int r, int g, int b) {
    return std::abs(c.r - r) <= 6 && std::abs(c.g - g) <= 6 && std::abs(c.b - b) <= 6;
}
// The panel's cream card, an answer card of the player's picture and of the computer's.
bool panel(const Color4B& c) { return near(c, 0xFF, 0xF6, 0xE5); }
bool playerCard(const Color4B& c) { return near(c, 0xFF, 0xFF, 0xFF); }
bool computerCard(const Color4B& c) { return near(c, 0xEC, 0xEF, 0xF1); }

std::string describe(const Case& k) {
    return std::to_string(k.w) + "x" + std::to_string(k.h) + ", " + std::to_string(k.answers) + " answers" +
           (k.computer ? ", computer" : "");
}

TEST(QuizCards, EveryAnswerHasACardAndNoCardIsEmpty) {
    for (const Case& k : CASES) {
        SCOPED_TRACE(describe(k));
        Scenario s({.widthPx = k.w, .heightPx = k.h});
        RefPtr<GameScene> scene = startGame(s, true);
        ASSERT_TRUE(scene);
        ASSERT_TRUE(showQuestion(s, *scene, k.computer ? "Culto" : "Ana", questionWith(k.answers)));
        QuizLayer* quiz = scene->getQuizLayer();

        const float u = Common::SPRITE_SCALE;
        const float left = Common::CENTER_COORD_X - 390 * u, right = Common::CENTER_COORD_X + 390 * u;
        auto card = [&](const Color4B& c) { return k.computer ? computerCard(c) : playerCard(c); };
        // On each answer's card, left of its text and above it; round the card, the panel (below the
        // computer's first card stands the plate of its "RESPONDIENDO" line).
        for (unsigned int i = 0; i < k.answers; ++i) {
            const Point at = QuizLayer::answerCoord(i, k.answers);
            const Point onCard{left + 60 * u, at.y + 30 * u};
            EXPECT_TRUE(card(s.pixelAt(onCard))) << "answer " << i << " at " << onCard.x << "," << onCard.y;
            std::vector<Point> round = {{left - 10 * u, at.y}, {right + 10 * u, at.y}};
            if (!k.computer || i != 0) round.push_back({at.x, at.y - 48 * u});
            for (const Point p : round) EXPECT_TRUE(panel(s.pixelAt(p))) << "round answer " << i << " at " << p.x << "," << p.y;
        }
        if (k.answers == 2) {
            // Where a third card would stand there is only the panel.
            const Point third = Common::ANSWER_COORDS[2];
            for (const Point p : {Point{left + 60 * u, third.y - 30 * u}, Point{left + 32 * u, third.y - 30 * u}})
                EXPECT_TRUE(panel(s.pixelAt(p))) << "no third card at " << p.x << "," << p.y;
            // The pair is centred on the middle of the three rows, one row apart.
            const Point a = QuizLayer::answerCoord(0, 2), b = QuizLayer::answerCoord(1, 2);
            EXPECT_NEAR((a.y + b.y) / 2, Common::ANSWER_COORDS[1].y, 0.5f);
            EXPECT_NEAR(a.y - b.y, Common::ANSWER_COORDS[0].y - Common::ANSWER_COORDS[1].y, 0.5f);
        }
        if (k.computer) continue;
        // The player's buttons sit on those cards, and a click on a card's middle presses its answer.
        Menu* answers = quiz->getAnswersMenu();
        ASSERT_TRUE(answers);
        ASSERT_EQ(answers->items().size(), k.answers);
        for (unsigned int i = 0; i < k.answers; ++i) {
            auto* item = dynamic_cast<CardTextItem*>(answers->items()[i]);
            ASSERT_TRUE(item);
            const Rect box = item->cardBox();
            const Point mid = item->getParent()->convertToWorldSpace({box.midX(), box.midY()});
            const Point want = QuizLayer::answerCoord(i, k.answers);
            EXPECT_NEAR(mid.x, want.x, 1.0f);
            EXPECT_NEAR(mid.y, want.y, 1.0f);
            EXPECT_NEAR(box.size.width * 1.0f, 780 * u, 1.5f);
            // Its touch box takes no other answer's middle.
            for (unsigned int j = 0; j < k.answers; ++j) {
                if (j == i) continue;
                EXPECT_FALSE(item->boundingBox().containsPoint(answers->items()[j]->getPosition())) << i << " " << j;
            }
        }
    }
}

// Where a label's lines are drawn, in window pixels: the box of every line with text, at the label's
// on-screen size (a pressed or focused answer is zoomed). Layouts are in pixels, nodes in points.
Rect drawnLines(const Label& label) {
    const float c = Director::getInstance()->getContentScaleFactor();
    const TextLayout& l = label.getLayout();
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const TextLine& line : l.lines) {
        if (line.text.empty()) continue;
        // Layout lines run downwards from the box's top; the node's space is y up.
        for (const Point corner : {Point(line.x, l.height - line.y), Point(line.x + line.width, l.height - line.y - l.lineHeight)}) {
            const Point p = label.convertToWorldSpace(corner / c) * c;
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    }
    return minX > maxX ? Rect() : Rect(minX, minY, maxX - minX, maxY - minY);
}

// The answers' labels on screen: the player's buttons, or the computer's answers shown with their marks.
std::vector<Label*> answerLabels(QuizLayer& quiz) {
    std::vector<Label*> out;
    if (Menu* menu = quiz.getAnswersMenu()) {
        for (MenuItem* item : menu->items())
            if (auto* text = dynamic_cast<MenuItemLabel*>(item)) out.push_back(text->getLabel());
        return out;
    }
    const QuizManager::QuizQuestion* q = quiz.getQuestion();
    for (const auto& child : quiz.getChildren())
        if (auto* label = dynamic_cast<Label*>(child.get()); label && label->isVisible())
            for (unsigned int i = 0; i < q->getAnswerCount(); ++i)
                if (label->getString() == q->getAnswer(i)) out.push_back(label);
    return out;
}

// Every answer's text stands on its card between the card's letter and the place of its mark, and
// no higher than the card, also zoomed by the focus, with large text, and on the computer's answers;
// the question's text stays inside its card. Each text is whole (shrunk, never cut). Taken with the
// bank's longest answers.
TEST(QuizCards, TextsStayInsideTheirCardsClearOfTheLetters) {
    struct TextCase {
        int w, h;
        unsigned int answers;
        bool largeText;
        bool computer;
        float contentScale = 1;
    };
    std::vector<TextCase> cases;
    for (const WindowSize& size : SHOT_SIZES)
        for (unsigned int answers : {2u, 3u})
            for (bool large : {false, true})
                for (bool computer : {false, true}) cases.push_back({size.w, size.h, answers, large, computer});
    // A HiDPI window: text boxes in points, fonts rendered at the real pixel density.
    cases.push_back({2560, 1440, 3, true, false, 2});
    cases.push_back({2560, 1440, 3, true, true, 2});
    for (const TextCase& k : cases) {
        SCOPED_TRACE(describe({k.w, k.h, k.answers, k.computer}) + (k.largeText ? ", large text" : "") +
                     (k.contentScale != 1 ? ", HiDPI" : ""));
        Scenario s({.widthPx = k.w, .heightPx = k.h, .contentScale = k.contentScale});
        AccessOptions::setLargeText(k.largeText);
        RefPtr<GameScene> scene = startGame(s, true);
        ASSERT_TRUE(scene);
        QuizManager::QuizQuestion* q = longestAnswers(k.answers);
        ASSERT_TRUE(showQuestion(s, *scene, k.computer ? "Culto" : "Ana", q));
        QuizLayer& quiz = *scene->getQuizLayer();

        const float u = Common::SPRITE_SCALE;
        const float cardLeft = Common::CENTER_COORD_X - 390 * u, cardRight = Common::CENTER_COORD_X + 390 * u;
        // The card's letter disc ends 51 units in from its left edge, the mark begins 58 in from the right.
        const float textLeft = cardLeft + 54 * u, textRight = cardRight - 58 * u;
        auto onCard = [&](const Label& label, const Point& at) {
            const Rect r = drawnLines(label);
            EXPECT_GT(r.size.width, 0) << label.getString();
            EXPECT_GE(r.minX(), textLeft) << label.getString() << " runs into the letter";
            EXPECT_LE(r.maxX(), textRight) << label.getString() << " runs into the mark";
            EXPECT_GE(r.minY(), at.y - 38 * u) << label.getString() << " below the card";
            EXPECT_LE(r.maxY(), at.y + 38 * u) << label.getString() << " above the card";
            EXPECT_TRUE(QuizText::wordsWhole(label.getString(), label.getLayout())) << label.getString();
        };

        if (k.computer) {
            // A wrong answer shows the given and the right answer in places 0 and 1 with their marks.
            s.runFor(QuizLayer::NPC_ANSWER_TICK);
            EventManager::getInstance()->notify(Common::EVENT_ANSWER_WRONG);
            s.runFor(3.5f);
            const std::vector<Label*> labels = answerLabels(quiz);
            ASSERT_EQ(labels.size(), 2u);
            for (unsigned int i = 0; i < 2; ++i) onCard(*labels[i], QuizLayer::answerCoord(i, k.answers));
        } else {
            const std::vector<Label*> labels = answerLabels(quiz);
            ASSERT_EQ(labels.size(), k.answers);
            for (unsigned int i = 0; i < k.answers; ++i) {
                s.press(Key::DOWN); // focused: zoomed
                ASSERT_EQ(quiz.getFocus(), static_cast<int>(i));
                onCard(*labels[i], QuizLayer::answerCoord(i, k.answers));
            }
        }

        // The question's white card: 788 x 144 units, its middle 196 units below the picture's top.
        Label* questionText = nullptr;
        for (const auto& child : quiz.getChildren())
            if (auto* label = dynamic_cast<Label*>(child.get()); label && label->getString() == q->getQuestion())
                questionText = label;
        ASSERT_TRUE(questionText);
        EXPECT_TRUE(QuizText::wordsWhole(q->getQuestion(), questionText->getLayout()));
        const Rect question = drawnLines(*questionText);
        const float middle = Common::ORIGIN_COORD_Y + (640 - 196) * u;
        EXPECT_GE(question.minX(), Common::CENTER_COORD_X - 390 * u);
        EXPECT_LE(question.maxX(), Common::CENTER_COORD_X + 390 * u);
        EXPECT_GE(question.minY(), middle - 70 * u);
        EXPECT_LE(question.maxY(), middle + 70 * u);
    }
}

// Above and below the focused answer's card the outline's dark band lies on the panel's light gap,
// for the second of two answers as for the second of three.
TEST(QuizCards, TheFocusOutlineFramesTheSecondOfTwoCards) {
    Scenario s({.widthPx = 1280, .heightPx = 720});
    RefPtr<GameScene> scene = startGame(s);
    ASSERT_TRUE(scene);
    ASSERT_TRUE(showQuestion(s, *scene, "Ana", questionWith(2)));
    s.press(Key::DOWN);
    s.press(Key::DOWN);
    QuizLayer* quiz = scene->getQuizLayer();
    ASSERT_EQ(quiz->getFocus(), 1);
    auto* item = dynamic_cast<CardTextItem*>(quiz->getAnswersMenu()->items()[1]);
    ASSERT_TRUE(item);
    EXPECT_TRUE(dark(s.pixelAt(outlineBand(*item, item->cardBox(), ABOVE))));
    EXPECT_TRUE(dark(s.pixelAt(outlineBand(*item, item->cardBox(), BELOW))));
    // and not round the first card.
    auto* first = dynamic_cast<CardTextItem*>(quiz->getAnswersMenu()->items()[0]);
    ASSERT_TRUE(first);
    EXPECT_FALSE(dark(s.pixelAt(outlineBand(*first, first->cardBox(), ABOVE))));
}

} // namespace
