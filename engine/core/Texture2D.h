#pragma once
// A picture in memory, ready to draw. Each renderer uploads its own copy on first use and is told
// when the texture goes away. A texture that knows how to make its pixels again (a picture of the
// catalogue) may drop its CPU copy once a renderer holds one, so a picture on screen is in memory
// once; the pixels come back from that hook when a renderer needs them again (a lost device).
#include <cstdint>
#include <functional>

#include "engine/core/Image.h"
#include "engine/core/Ref.h"

class Texture2D : public Ref {
public:
    explicit Texture2D(Image image);
    ~Texture2D() override;

    static RefPtr<Texture2D> create(Image image) { return RefPtr<Texture2D>(new Texture2D(std::move(image))); }
    // A solid premultiplied colour, used for placeholders and tests.
    static RefPtr<Texture2D> solid(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

    int pixelsWide() const { return image_.width; }
    int pixelsHigh() const { return image_.height; }
    // The pixels; empty (the size kept) while dropped: check hasPixels() or call restorePixels().
    const Image& image() const { return image_; }
    bool hasPixels() const { return !image_.pixels.empty(); }

    // Makes the pixels again, of the same size, into the image given (on the main thread).
    using Restore = std::function<bool(Image&)>;
    void setRestore(Restore restore) { restore_ = std::move(restore); }
    bool canDropPixels() const { return static_cast<bool>(restore_); }
    // Frees the CPU copy when it can be made again (else does nothing); the size stays. Renderers
    // call it once they hold their own copy.
    void dropPixels() const;
    // Fills dropped pixels again from the hook; true when the pixels are there. A result of another
    // size is refused (logged).
    bool restorePixels() const;
    // Unique for the life of the process, so renderers can key their uploads by it.
    uint64_t id() const { return id_; }

private:
    // The pixels are a cache of the picture: dropping and restoring them leaves what is drawn alone.
    mutable Image image_;
    Restore restore_;
    uint64_t id_;
};
