// What RefPtr lets through at compile time: conversions that follow the pointers', no borrowing from
// a temporary, and engine signatures that take any RefPtr of the right kind.
#include <type_traits>

#include "EngineFixture.h"
#include "engine/core/Label.h"
#include "engine/core/MenuItem.h"
#include "engine/core/Sprite.h"
#include "engine/core/Transition.h"

namespace {

template <class P>
concept BorrowsFromTemporary = requires(P&& p) { static_cast<P&&>(p).get(); };
template <class P>
concept BorrowsFromHeld = requires(P& p) { p.get(); };
template <class A, class B>
concept Choosable = requires(bool c, A a, B b) { c ? a : b; };
template <class S>
concept Replaces = requires(Director* d, S s) { d->replaceScene(s); };
template <class N>
concept Adoptable = requires(Node* parent, N n) { parent->addChild(n); };

// Upcasts only.
static_assert(std::is_convertible_v<RefPtr<Sprite>, RefPtr<Node>>);
static_assert(std::is_convertible_v<RefPtr<TransitionFade>, RefPtr<Scene>>);
static_assert(!std::is_constructible_v<RefPtr<Sprite>, RefPtr<Node>>);
static_assert(!std::is_constructible_v<RefPtr<Sprite>, RefPtr<Label>>);
static_assert(!std::is_assignable_v<RefPtr<Sprite>&, RefPtr<Label>>);
static_assert(std::is_assignable_v<RefPtr<Node>&, RefPtr<Sprite>>);

// `cond ? TransitionFade::create(...) : next` has one common type.
static_assert(Choosable<RefPtr<TransitionFade>, RefPtr<Scene>>);
static_assert(std::is_same_v<decltype(true ? RefPtr<TransitionFade>() : RefPtr<Scene>()), RefPtr<Scene>>);

// Sprite::create(...).get() would dangle: refused. A held pointer lends freely.
static_assert(!BorrowsFromTemporary<RefPtr<Sprite>>);
static_assert(BorrowsFromHeld<RefPtr<Sprite>>);
static_assert(!std::is_convertible_v<RefPtr<Sprite>&&, Sprite*>);
static_assert(std::is_convertible_v<RefPtr<Sprite>&, Sprite*>);

// Engine signatures take the RefPtr of any subclass, and nothing unrelated.
static_assert(Replaces<RefPtr<TransitionFade>>);
static_assert(Replaces<RefPtr<Scene>>);
static_assert(!Replaces<RefPtr<Sprite>>);
static_assert(Adoptable<RefPtr<Sprite>>);
static_assert(Adoptable<RefPtr<MenuItemLabel>>);
static_assert(!Adoptable<RefPtr<SpriteFrame>>);

} // namespace

class RefPtrTest : public EngineTest {};

TEST_F(RefPtrTest, ConvertingMovesAndCopiesKeepTheCountRight) {
    RefPtr<Sprite> s = Sprite::create("red.png");
    Sprite* raw = s.get();
    RefPtr<Node> copy = s;
    EXPECT_EQ(raw->referenceCount(), 2);
    RefPtr<Node> moved = std::move(s);
    EXPECT_EQ(raw->referenceCount(), 2);
    EXPECT_FALSE(s);
    copy = RefPtr<Sprite>(raw);
    EXPECT_EQ(raw->referenceCount(), 2);
    RefPtr<Scene> next = Scene::create();
    RefPtr<Scene> chosen = raw->getTag() == -1 ? TransitionFade::create(0.5f, next) : next;
    EXPECT_TRUE(chosen->isTransition());
}
