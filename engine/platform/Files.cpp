/*
 * Gives file sizes and whole contents to callers, reporting a missing file through the return
 * value.
 */
#include "engine/platform/Files.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace tiptoe {

std::optional<std::uintmax_t> RegularFileSize(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return std::nullopt;
    return size;
}

bool ReadFileBytes(const std::filesystem::path& file, std::string& bytes) {
    bytes.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    // Streaming an empty file sets the fail state on `text`, not `in`, so it still returns true.
    text << in.rdbuf();
    bytes = std::move(text).str();
    return true;
}

}  // namespace tiptoe
