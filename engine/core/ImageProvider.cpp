/*
 * Keeps one process-wide pointer, unowned and null until it is set.
 */
#include "engine/core/ImageProvider.h"

namespace {
ImageProvider* g_provider = nullptr;
}

void setImageProvider(ImageProvider* provider) { g_provider = provider; }
ImageProvider* imageProvider() { return g_provider; }
