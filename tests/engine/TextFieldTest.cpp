/*
 * Types into a text field through the director, as the host's keyboard would, and checks what the
 * field, its delegate and its layout make of it. Text arrives while the field is attached; the
 * delegate sees an insertion or deletion first and may refuse it, and then the string stays as it
 * was. TextInput tracks the one attached field and tells the host, through a hook, when to show or
 * hide the keyboard. The last test uses a delegate that rewrites the field's text itself.
 */
#include "EngineFixture.h"
#include "engine/core/TextField.h"
#include "engine/core/TextInput.h"
#include "engine/core/TextRasterizer.h"

namespace {

// Refuses insertions that would take the field past ten bytes (a line feed does not count).
class LimitDelegate : public TextFieldDelegate {
public:
    void onTextFieldAttached(TextField*) override { ++attached; }
    void onTextFieldDetached(TextField*) override { ++detached; }
    bool onTextFieldInsert(TextField* f, const std::string& text) override {
        asked.push_back(text);
        size_t len = text == "\n" ? 0 : text.size();
        // What is already there counts in characters, the new text in bytes. After nine letters,
        // "ñ" makes 9 + 2 = 11 and is refused, while "j" makes 10 and fits.
        return utf8Length(f->getString()) + len <= 10;
    }
    bool onTextFieldDelete(TextField*, const std::string& removed) override {
        // Recorded before the answer, so refused deletions are listed too.
        deleted.push_back(removed);
        return allowDelete;
    }
    int attached = 0, detached = 0;
    bool allowDelete = true;
    std::vector<std::string> asked, deleted;
};

} // namespace

class TextFieldTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runScene();
        field = TextField::create("JUGADOR 1", Size(200, 0), TextAlignment::Center, "DINBlack.ttf", 22);
        field->setDelegate(&delegate);
        scene->addChild(field);
        TextInput::getInstance()->setHostHook([this](bool on) { hostOn = on; });
    }
    void TearDown() override {
        // The hook captures the fixture, so it is removed before the fixture goes.
        TextInput::getInstance()->setHostHook(nullptr);
        EngineTest::TearDown();
    }
    RefPtr<Scene> scene;
    RefPtr<TextField> field;
    LimitDelegate delegate;
    bool hostOn = false;
};

TEST_F(TextFieldTest, DelegateMayRefuseInsertions) {
    ASSERT_TRUE(field->attachWithIME());
    EXPECT_TRUE(hostOn);
    EXPECT_EQ(delegate.attached, 1);
    struct Case {
        const char* typed;
        const char* after;
    };
    // The rows run in order on one field, so each starts from the text the previous one left.
    std::vector<Case> cases{
        {"abcdefghi", "abcdefghi"}, // nine letters
        {"ñ", "abcdefghi"},         // two bytes would make eleven
        {"jk", "abcdefghi"},        // refused as a whole
        {"j", "abcdefghij"},        // the tenth
        {"k", "abcdefghij"},        // an eleventh
    };
    for (const auto& c : cases) {
        director()->insertText(c.typed);
        EXPECT_EQ(field->getString(), c.after) << "typing " << c.typed;
    }
    // The field is full at ten, but the delegate counts a line feed as 0 and so lets it through.
    director()->insertText("\n");
    EXPECT_FALSE(field->isAttached()) << "Enter closes the keyboard, always accepted";
    EXPECT_FALSE(hostOn);
    EXPECT_EQ(delegate.detached, 1);
    director()->insertText("x");
    EXPECT_EQ(field->getString(), "abcdefghij") << "no typing once detached";
}

TEST_F(TextFieldTest, DeletionRemovesOneCharacterUnlessRefused) {
    field->attachWithIME();
    director()->insertText("Peña");
    director()->deleteBackward();
    EXPECT_EQ(field->getString(), "Peñ");
    EXPECT_EQ(delegate.deleted.back(), "a");
    // "ñ" is two bytes in UTF-8; both go together, and the delegate is given the whole character.
    director()->deleteBackward();
    EXPECT_EQ(field->getString(), "Pe");
    EXPECT_EQ(delegate.deleted.back(), "ñ");
    delegate.allowDelete = false;
    director()->deleteBackward();
    EXPECT_EQ(field->getString(), "Pe");
    // The delegate would accept these: "Pe" plus two bytes is 4, well under ten. It is the field
    // that filters them out.
    director()->insertText("\x01\x7f");
    EXPECT_EQ(field->getString(), "Pe") << "control characters are dropped";
}

TEST_F(TextFieldTest, PlaceholderShowsOnlyWhenEmptyAndDetached) {
    EXPECT_EQ(field->getString(), "");
    const TextLayout& shown = field->getLayout();
    EXPECT_EQ(shown.lines.front().text, "JUGADOR 1");
    field->attachWithIME();
    // Being attached is enough to hide the placeholder, even with nothing typed. The layout still
    // has one empty line, so front() is valid.
    EXPECT_EQ(field->getLayout().lines.front().text, "");
    field->detachWithIME();
    EXPECT_EQ(field->getLayout().lines.front().text, "JUGADOR 1");
    field->setString("Ana");
    EXPECT_EQ(field->getLayout().lines.front().text, "Ana");
}

TEST_F(TextFieldTest, OneFieldAtATimeAndLeavingTheSceneClosesTheKeyboard) {
    auto other = TextField::create("otro", "DINBlack.ttf", 22);
    scene->addChild(other);
    field->attachWithIME();
    // Attaching a second field takes the keyboard from the first, with no explicit detach.
    other->attachWithIME();
    EXPECT_FALSE(field->isAttached());
    EXPECT_EQ(TextInput::getInstance()->attached(), other.get());
    // `other` still holds the node, so it is leaving the scene that closes the keyboard, not its
    // destruction.
    other->removeFromParentAndCleanup(true);
    EXPECT_EQ(TextInput::getInstance()->attached(), nullptr);
    EXPECT_FALSE(hostOn);
}

namespace {

// Keeps the typed text apart and shows one '*' per character, as a password field does.
class MaskDelegate : public TextFieldDelegate {
public:
    bool onTextFieldInsert(TextField* f, const std::string& text) override {
        if (text == "\n") return true;
        typed += text;
        f->setString(std::string(utf8Length(typed), '*'));
        // The stars are already in place, so the insertion is refused; accepting it would add the
        // typed text after them.
        return false;
    }
    bool onTextFieldDelete(TextField*, const std::string&) override {
        // "señ" is four bytes and its last character two, so the erase starts at 2 and leaves
        // "se". Returning true lets the field drop its own star.
        if (!typed.empty()) typed.erase(typed.size() - utf8LastCharBytes(typed));
        return true;
    }
    std::string typed;
};

} // namespace

TEST_F(TextFieldTest, TextSetByTheDelegateWhileTypingKeepsTheCaretAfterIt) {
    MaskDelegate mask;
    field->setDelegate(&mask);
    field->attachWithIME();
    // The caret is the field's first child; its x is compared with the end of the last line, read
    // afresh on each call because the text changes between checks.
    auto caretX = [this] { return field->getChildren().front()->getPosition().x; };
    auto textEnd = [this] {
        const TextLine& l = field->getLayout().lines.back();
        return static_cast<float>(l.x + l.width);
    };
    director()->insertText("señ");
    EXPECT_EQ(field->getString(), "***");
    EXPECT_EQ(mask.typed, "señ");
    EXPECT_FLOAT_EQ(caretX(), textEnd());
    director()->deleteBackward();
    EXPECT_EQ(mask.typed, "se");
    EXPECT_FLOAT_EQ(caretX(), textEnd());
    field->setString("*****");
    EXPECT_FLOAT_EQ(caretX(), textEnd()) << "set from outside while the keyboard is up";
    field->setDelegate(nullptr); // the mask goes before the field
}
