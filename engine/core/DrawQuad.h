#pragma once
// Shared by every textured node: draws part of a texture over a rectangle of the node's space.
#include "engine/core/Geometry.h"
#include "engine/core/Node.h"

class Texture2D;

// texRect is in texture pixels (y down the image); local is in the node's points. Quads wholly
// outside the window are skipped.
void drawTexturedRect(RenderContext& ctx, const Affine& toPixels, const Texture2D* texture, const Rect& texRect,
                      const Rect& local, const Color4B& color);
