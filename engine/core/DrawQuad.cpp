/*
 * Turns a rectangle of a node into one textured quad in window pixels and hands it to the
 * renderer. The corners are transformed first, then a box around them decides whether anything is
 * drawn.
 */
#include "engine/core/DrawQuad.h"

#include "engine/core/Renderer.h"
#include "engine/core/Texture2D.h"

void drawTexturedRect(RenderContext& ctx, const Affine& toPixels, const Texture2D* texture, const Rect& texRect,
                      const Rect& local, const Color4B& color) {
    // The size tests also keep the divisions by tw and th away from zero.
    if (color.a == 0 || !texture || texture->pixelsWide() <= 0 || texture->pixelsHigh() <= 0) return;
    Point bl = toPixels.apply({local.minX(), local.minY()});
    Point br = toPixels.apply({local.maxX(), local.minY()});
    Point tl = toPixels.apply({local.minX(), local.maxY()});
    Point tr = toPixels.apply({local.maxX(), local.maxY()});
    // After a rotation any corner can be the outermost, so all four are compared. The box is a
    // coarse test and may keep a rotated quad that lies just off the window.
    float x0 = std::min(std::min(bl.x, br.x), std::min(tl.x, tr.x));
    float x1 = std::max(std::max(bl.x, br.x), std::max(tl.x, tr.x));
    float y0 = std::min(std::min(bl.y, br.y), std::min(tl.y, tr.y));
    float y1 = std::max(std::max(bl.y, br.y), std::max(tl.y, tr.y));
    if (x1 < 0 || y1 < 0 || x0 > ctx.pixelWidth || y0 > ctx.pixelHeight || x1 - x0 <= 0 || y1 - y0 <= 0) return;
    float tw = static_cast<float>(texture->pixelsWide()), th = static_cast<float>(texture->pixelsHigh());
    float u0 = texRect.minX() / tw, u1 = texRect.maxX() / tw;
    float v0 = texRect.minY() / th, v1 = texRect.maxY() / th; // v0 = top row of the part
    // Image rows run down while y runs up, so the bottom corners take v1.
    Quad q{{bl.x, bl.y, u0, v1, color}, {br.x, br.y, u1, v1, color}, {tl.x, tl.y, u0, v0, color}, {tr.x, tr.y, u1, v0, color}};
    ctx.renderer->drawQuad(texture, q);
}
