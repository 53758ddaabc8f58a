/*
 * Owns a picture's pixels and lets them be freed and made again while its size and id stay the
 * same. dropPixels() works only with a restore hook set, and restorePixels() runs that hook and
 * checks the result before taking it.
 */
#include "engine/core/Texture2D.h"

#include "engine/core/EngineStats.h"
#include "engine/core/Renderer.h"
#include "engine/platform/Log.h"

namespace {
uint64_t g_nextTextureId = 1;
}

Texture2D::Texture2D(Image image) : image_(std::move(image)), id_(g_nextTextureId++) {
    // A buffer that does not match its stated size is replaced by an empty image, so later code
    // can index by width and height.
    if (image_.width < 0 || image_.height < 0 ||
        image_.pixels.size() != static_cast<size_t>(image_.width) * image_.height * 4) {
        image_ = Image{};
    }
    ++EngineStats::get().texturesCreated;
}

Texture2D::~Texture2D() { Renderer::notifyTextureReleased(id_); }

void Texture2D::dropPixels() const {
    if (!restore_ || image_.pixels.empty()) return;
    std::vector<uint8_t>().swap(image_.pixels); // clear() would keep the buffer
}

bool Texture2D::restorePixels() const {
    if (hasPixels()) return true;
    if (!restore_ || image_.width <= 0 || image_.height <= 0) return false;
    Image again;
    if (!restore_(again)) {
        Log::print("A dropped picture of %d x %d could not be made again", image_.width, image_.height);
        return false;
    }
    // Width and height stayed in use while the pixels were gone, so only a picture of exactly that
    // size may fill them.
    if (again.width != image_.width || again.height != image_.height ||
        again.pixels.size() != static_cast<size_t>(again.width) * again.height * 4) {
        Log::print("A dropped picture of %d x %d came back as %d x %d; not used", image_.width, image_.height,
                   again.width, again.height);
        return false;
    }
    image_.pixels = std::move(again.pixels);
    return true;
}

RefPtr<Texture2D> Texture2D::solid(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    Image img;
    img.width = width > 0 ? width : 1;
    img.height = height > 0 ? height : 1;
    img.pixels.resize(static_cast<size_t>(img.width) * img.height * 4);
    // Premultiplies with rounding: 200 at alpha 128 becomes (25600 + 127) / 255 = 100.
    auto pm = [a](uint8_t c) { return static_cast<uint8_t>((c * a + 127) / 255); };
    for (size_t i = 0; i < img.pixels.size(); i += 4) {
        img.pixels[i] = pm(r);
        img.pixels[i + 1] = pm(g);
        img.pixels[i + 2] = pm(b);
        img.pixels[i + 3] = a;
    }
    return create(std::move(img));
}
