/*
 * Builds the process-wide stage a test runs on, then turns the test's calls into director input
 * and ticks. The constructor clears what an earlier test left before installing its own layout,
 * art, text and audio, and the destructor clears again while its audio engine still exists. Input
 * goes straight to the director without advancing time; frames pass through tick, which the time
 * methods call in fixed steps. Pixel checks and screenshots share one off-screen target, created
 * on first use and redrawn for each request.
 */
#include "scenarios/harness/Scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/art/ArtCatalogue.h"
#include "engine/core/ImageProvider.h"
#include "engine/core/ModalLayer.h"
#include "engine/core/SceneFactory.h"
#include "engine/core/TextInput.h"
#include "engine/core/TextRasterizer.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/sdl/OffscreenTarget.h"
#include "engine/sdl/SdlTextRasterizer.h"
#include "foundation/EventManager.h"
#include "foundation/Layout.h"

namespace {

// Loaded once per process: parsing the catalogue is the slow part, and its renders are the same
// for every test.
ArtCatalogue* catalogue() {
    // The lambda runs on the first call only. The object is never deleted, so it outlives each
    // scenario that installs it. A failed load is just logged and the catalogue is returned
    // anyway.
    static ArtCatalogue* art = [] {
        auto* a = new ArtCatalogue();
        std::string path = Files::packageDir() + "/art/catalogue.json";
        if (!a->load(path)) Log::print("Scenario: the art catalogue %s did not load cleanly", path.c_str());
        return a;
    }();
    return art;
}

SdlTextRasterizer* text() {
    static auto* t = new SdlTextRasterizer();
    return t;
}

class EventWaiter : public EventManager::EventHandlerIF {
public:
    // Only raises a flag; runUntilEvent polls it between frames, so the wait ends after the tick
    // that posted the event has finished.
    void handle(Common::Event, std::map<std::string, const void*>&) override { seen = true; }
    bool seen = false;
};

} // namespace

// Also drops the global pointers to objects a scenario owns or lends, such as the audio engine, so
// it has to run before those objects are destroyed.
void Scenario::resetEverything() {
    Director* d = Director::getInstance();
    d->reset();
    d->setRenderer(nullptr);
    d->setLifecycleHooks(nullptr, nullptr);
    SceneFactory::getInstance()->clear();
    EventManager::resetForTests();
    Files::resetForTests(); // a fresh writable folder; the package folder comes from BRIVANTA_ASSETS
    Settings::resetForTests();
    setSharedAudioEngine(nullptr);
    setImageProvider(nullptr);
    setTextRasterizer(nullptr);
    TextInput::getInstance()->setHostHook(nullptr);
}

// The order matters: the reset comes first because it would undo the later installs, and
// Common::init must run before SPRITE_SCALE is read for the art scale and before srand48, whose
// seed it would otherwise replace.
Scenario::Scenario(const ScenarioOptions& options) : options_(options) {
    Log::setQuiet(options_.quietLog);
    resetEverything();
    Director* d = director();
    d->setFrameSize(options_.widthPx, options_.heightPx);
    d->setContentScaleFactor(options_.contentScale);
    Common::init(static_cast<float>(options_.widthPx), static_cast<float>(options_.heightPx), options_.contentScale);
    srand48(options_.randomSeed);
    TextureCache::getInstance()->setArtScale(Common::SPRITE_SCALE);
    if (options_.catalogueArt) setImageProvider(catalogue());
    if (options_.text) setTextRasterizer(text());
    audio_ = std::make_unique<RecordingAudioEngine>();
    audio_->setClock([] { return Director::getInstance()->getRunningTime(); });
    audio_->setRecordLimit(0);
    setSharedAudioEngine(audio_.get());
}

// The reset unhooks the shared audio engine before audio_ is freed, so the global never points at
// a destroyed object.
Scenario::~Scenario() {
    resetEverything();
    target_.reset();
    audio_.reset();
    Log::setQuiet(false);
}

void Scenario::show(const RefPtr<Scene>& scene) {
    director()->runWithScene(scene);
    runFrames(1);
}

// --- Input ------------------------------------------------------------------------------------

bool Scenario::tap(const Node* node) {
    if (!node || !node->isRunning() || !node->isVisibleOnScreen()) {
        ADD_FAILURE() << "tap: the node is not on screen";
        return false;
    }
    const Size& s = node->getContentSize();
    // The centre is in points while the director's tap takes pixels, hence the factor: at content
    // scale 2, a centre at (100, 50) is tapped at pixel (200, 100).
    Point centre = node->convertToWorldSpace({s.width / 2, s.height / 2});
    tapAtPixels(centre * director()->getContentScaleFactor());
    return true;
}

Point Scenario::designToPixels(const Point& design) const {
    return {Common::ORIGIN_COORD_X + design.x * Common::SPRITE_SCALE, Common::ORIGIN_COORD_Y + design.y * Common::SPRITE_SCALE};
}

void Scenario::tapAt(const Point& design) { tapAtPixels(designToPixels(design)); }

void Scenario::tapAtPixels(const Point& pixels) { director()->tap(pixels); }

void Scenario::hoverAt(const Point& design) { director()->pointerMoved(designToPixels(design)); }

void Scenario::press(int key, unsigned modifiers, bool repeat) {
    // Down and up are sent back to back with no tick between them, so no virtual time passes
    // during a press.
    KeyEvent e{key, modifiers, repeat};
    director()->keyDown(e);
    if (!repeat) director()->keyUp(e);
}

void Scenario::type(const std::string& utf8) { director()->insertText(utf8); }

// --- Time -------------------------------------------------------------------------------------

void Scenario::runFrames(int frames) {
    for (int i = 0; i < frames; ++i) director()->tick(FRAME_SECONDS);
}

// Rounds to the nearest frame: 2.5 s gives 150 ticks, while 0.005 s is 0.3 of a frame and gives
// none.
void Scenario::runFor(float seconds) { runFrames(static_cast<int>(std::lround(seconds / FRAME_SECONDS))); }

bool Scenario::runUntil(const std::function<bool()>& done, float timeoutSeconds) {
    long frames = std::lround(timeoutSeconds / FRAME_SECONDS);
    for (long i = 0; i < frames; ++i) {
        if (done()) return true;
        director()->tick(FRAME_SECONDS);
    }
    // One more check after the last tick, so a condition met by that tick still counts. On a
    // timeout `done` is therefore called once more than there are frames, which matters if it has
    // side effects.
    return done();
}

bool Scenario::runUntilEvent(Common::Event event, float timeoutSeconds) {
    // The waiter lives on the stack, so it must be removed from the bus before returning. Events
    // posted before this call are not seen.
    EventWaiter waiter;
    EventManager::getInstance()->addHandler(event, &waiter);
    bool seen = runUntil([&] { return waiter.seen; }, timeoutSeconds);
    EventManager::getInstance()->removeHandler(event, &waiter);
    return seen;
}

// --- Looking ----------------------------------------------------------------------------------

bool Scenario::renderOffscreen() {
    if (!target_) {
        target_ = std::make_unique<OffscreenTarget>();
        if (!target_->create(options_.widthPx, options_.heightPx)) {
            // Dropping the failed target leaves the pointer null, so the next request tries to
            // create it again instead of drawing into an unusable one.
            target_.reset();
            ADD_FAILURE() << "screenshot: no off-screen target";
            return false;
        }
    }
    target_->renderFrame();
    return true;
}

bool Scenario::screenshot(const std::string& pngPath) { return renderOffscreen() && target_->savePng(pngPath); }

Color4B Scenario::pixelAt(const Point& pixels) {
    // On failure the caller gets a default colour, with the test failure already recorded.
    // Fractional coordinates are cut, so 12.9 reads pixel 12.
    if (!renderOffscreen()) return {};
    return target_->pixelAt(static_cast<int>(pixels.x), static_cast<int>(pixels.y));
}
