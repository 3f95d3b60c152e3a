// SPDX-License-Identifier: Apache-2.0
#include "platform/package/zip_archive.h"

#include <zip.h>

namespace vta {

namespace {

// The library's words on e, after a Spanish lead.
Error zip_error(const std::string& lead, zip_error_t* e) {
    return Error{lead + ": " + zip_error_strerror(e) + ".", {}};
}

// The same for an error of this call's own, which is let go.
Error own_zip_error(const std::string& lead, zip_error_t* e) {
    Error error = zip_error(lead, e);
    zip_error_fini(e);
    return error;
}

}  // namespace

Result<std::string> zip_archive(const std::vector<ZipEntry>& entries) {
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &e);
    if (!buffer) return own_zip_error("No se pudo preparar el ZIP", &e);
    // The archive closes into the buffer, which is read afterwards.
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &e);
    if (!archive) {
        zip_source_free(buffer);
        return own_zip_error("No se pudo preparar el ZIP", &e);
    }
    for (const ZipEntry& entry : entries) {
        zip_source_t* bytes = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        const zip_int64_t index = bytes ? zip_file_add(archive, entry.name.c_str(), bytes, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (bytes) zip_source_free(bytes);
            const Error failed = zip_error("No se pudo poner " + entry.name + " en el ZIP", zip_get_error(archive));
            zip_discard(archive);
            zip_source_free(buffer);
            return failed;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    }
    if (zip_close(archive) != 0) {
        const Error failed = zip_error("No se pudo terminar el ZIP", zip_get_error(archive));
        zip_discard(archive);
        zip_source_free(buffer);
        return failed;
    }
    std::string bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(buffer, &st) != 0 || zip_source_open(buffer) != 0) {
        const Error failed = zip_error("No se pudo leer el ZIP hecho", zip_source_error(buffer));
        zip_source_free(buffer);
        return failed;
    }
    bytes.resize(static_cast<std::size_t>(st.size));
    const zip_int64_t read = zip_source_read(buffer, bytes.data(), bytes.size());
    zip_source_close(buffer);
    if (read < 0 || static_cast<zip_uint64_t>(read) != st.size) {
        const Error failed = zip_error("No se pudo leer el ZIP hecho", zip_source_error(buffer));
        zip_source_free(buffer);
        return failed;
    }
    zip_source_free(buffer);
    return bytes;
}

}  // namespace vta
