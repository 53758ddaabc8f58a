#include "engine/art/PngFile.h"

#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/art/CairoImage.h"
#include "engine/platform/Log.h"

namespace PngFile {

namespace {

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

bool encode(const Image& image, std::string& png) {
    if (image.empty()) return false;
    cairo_surface_t* surface = CairoImage::toSurface(image);
    if (!surface) return false;
    png.clear();
    cairo_status_t status = cairo_surface_write_to_png_stream(surface, &appendBytes, &png);
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS;
}

bool write(const Image& image, const std::string& path) {
    std::string png;
    if (!encode(image, png)) {
        Log::print("PNG: cannot encode a %d x %d image for %s", image.width, image.height, path.c_str());
        return false;
    }
    std::filesystem::path target(path);
    std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
    std::string temp = (std::filesystem::path(dir) / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        Log::print("PNG: cannot create a temporary file in %s: %s", dir.c_str(), std::strerror(errno));
        return false;
    }
    ::fchmod(fd, 0644); // mkstemp creates it 0600
    bool ok = writeAll(fd, png) && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        Log::print("PNG: cannot write %s: %s", path.c_str(), std::strerror(error));
        return false;
    }
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

} // namespace PngFile
