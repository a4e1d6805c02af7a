#pragma once
// Whole-file reads for game code, which opens no file itself. Paths are already confined by the caller
// (engine/core/ConfinedPath.h).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tiptoe {

/// The size of `file` when it is a regular file; nothing when it is missing, not a regular file or
/// cannot be asked.
std::optional<std::uintmax_t> RegularFileSize(const std::filesystem::path& file);

/// Reads all of `file` into `bytes`; false (and `bytes` empty) when it cannot be opened.
bool ReadFileBytes(const std::filesystem::path& file, std::string& bytes);

}  // namespace tiptoe
