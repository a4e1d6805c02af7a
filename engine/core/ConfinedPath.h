#pragma once
// Paths that content files name, kept inside the folder they belong to. A scene, prefab or level is
// authored content and may come from anywhere (a mod, a download, a fuzzer): a path it names must never
// read or write outside the content folder (or, for caches, the data folder).
#include <filesystem>
#include <string>
#include <string_view>

namespace tiptoe {

/// The folder a path written in a content file is relative to.
enum class FileArea { Content, Data };

/// "content folder" or "data folder", for messages.
const char* FileAreaName(FileArea area);

/// Why `path` (as written in a file) may not name a file of its folder (it is absolute or climbs out
/// with ".."), as a message naming it; empty when it is a plain relative path. Touches no disk.
std::string CheckPathForm(std::string_view path, FileArea area);

/// `path` (as written in a file) below `root`, with links followed. Empty, with `error` naming the path
/// and the cause, when it is absolute, climbs out with "..", or leads out of `root` through a link.
std::filesystem::path ResolveInside(const std::filesystem::path& root, std::string_view path, FileArea area,
                                    std::string& error);

/// What stands at `file` when it is something other than a regular file ("a folder", "a FIFO", "a
/// device", "a socket"); empty for a regular file or when nothing is there. Opening a FIFO or a device
/// blocks or never ends, so readers ask first.
std::string NonRegularKind(const std::filesystem::path& file);

}  // namespace tiptoe
