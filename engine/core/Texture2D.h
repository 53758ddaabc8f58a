#pragma once
// A picture in memory, ready to draw. The pixels stay on the CPU side; each renderer uploads its
// own copy on first use and is told when the texture goes away.
#include <cstdint>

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
    const Image& image() const { return image_; }
    // Unique for the life of the process, so renderers can key their uploads by it.
    uint64_t id() const { return id_; }

private:
    Image image_;
    uint64_t id_;
};
