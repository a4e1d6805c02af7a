/*
 * Keeps paths named by content inside a root folder. CheckPathForm judges the text alone, and
 * ResolveInside then follows links on disk and compares the result with the root. Refusals come
 * back as message text, where empty means accepted.
 */
#include "engine/core/ConfinedPath.h"

#include <system_error>

namespace tiptoe {

namespace fs = std::filesystem;

const char* FileAreaName(FileArea area) { return area == FileArea::Data ? "data folder" : "content folder"; }

namespace {
std::string Refusal(std::string_view path, const std::string& why, FileArea area) {
    return "'" + std::string(path) + "' " + why + "; a path in a content file stays inside the " + FileAreaName(area);
}
}  // namespace

std::string CheckPathForm(std::string_view text, FileArea area) {
    fs::path path(text);
    // Both tests are needed: on Windows "C:a.wav" has a root name but no root directory.
    if (path.has_root_directory() || path.has_root_name()) return Refusal(text, "is an absolute path", area);
    for (const fs::path& part : path) {
        // Whole parts are compared, so "a..b" passes, while "x/../y" is refused even though it
        // would stay inside.
        if (part == "..") return Refusal(text, "climbs out with '..'", area);
    }
    return {};
}

fs::path ResolveInside(const fs::path& root, std::string_view path, FileArea area, std::string& error) {
    auto refuse = [&](const std::string& why) {
        error = Refusal(path, why, area);
        return fs::path();
    };
    // This assignment also clears an old message when the form is accepted.
    if (error = CheckPathForm(path, area); !error.empty()) return {};
    std::error_code ec;
    fs::path base = fs::weakly_canonical(fs::absolute(root, ec), ec);
    if (ec) return refuse("cannot be checked (" + ec.message() + ")");
    // The weak form accepts a path whose last parts do not exist, so a missing file resolves and
    // is left for the caller to report.
    fs::path full = fs::weakly_canonical(base / fs::path(path), ec);
    if (ec) return refuse("cannot be checked (" + ec.message() + ")");
    // Links are followed by weakly_canonical: what is left must still start with the folder.
    auto b = base.begin(), f = full.begin();
    // Comparing part by part keeps "/game/content2" from passing as inside "/game/content". An
    // empty part, left by a trailing slash, ends the comparison.
    for (; b != base.end() && !b->empty(); ++b, ++f) {
        if (f == full.end() || *f != *b) return refuse("leads out through a link");
    }
    return full;
}

std::string NonRegularKind(const fs::path& file) {
    std::error_code ec;
    fs::file_status status = fs::status(file, ec);
    switch (status.type()) {
        case fs::file_type::directory: return "a folder";
        case fs::file_type::fifo: return "a FIFO";
        case fs::file_type::block:
        case fs::file_type::character: return "a device";
        case fs::file_type::socket: return "a socket";
        case fs::file_type::regular:
        case fs::file_type::not_found:
        // Missing files and failed status queries count as no objection, so opening the file gives
        // the error.
        case fs::file_type::none: return {};
        default: return "not a regular file";
    }
}

}  // namespace tiptoe
