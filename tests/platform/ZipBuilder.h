#pragma once
// Builds small zip archives in memory for tests (libzip), so fixtures need no binary files.
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace TestZip {

// Returns the bytes of an archive holding the given (name, content) entries, deflated unless stored.
inline std::string build(const std::vector<std::pair<std::string, std::string>>& entries, bool stored = false) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_t* archive = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    zip_source_keep(src);
    for (const auto& [name, content] : entries) {
        // libzip frees the copy once the archive is written.
        void* copy = std::malloc(content.size() + 1);
        std::memcpy(copy, content.data(), content.size());
        zip_source_t* file = zip_source_buffer(archive, copy, content.size(), 1);
        zip_int64_t idx = zip_file_add(archive, name.c_str(), file, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (stored) zip_set_file_compression(archive, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
    }
    zip_close(archive);
    std::string out;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(src, &st) == 0 && zip_source_open(src) == 0) {
        out.resize(static_cast<size_t>(st.size));
        zip_source_read(src, out.data(), out.size());
        zip_source_close(src);
    }
    zip_source_free(src);
    zip_error_fini(&err);
    return out;
}

} // namespace TestZip
