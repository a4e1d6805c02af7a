#pragma once
// Opens a link in the system browser: only "https:" links, handed to the desktop's opener directly
// (never through a shell). A store link ("market://details?id=X") belongs to a phone's store app; the
// desktop has none, so it is logged and nothing opens. Without a desktop session every request is only
// logged.
#include <string>
#include <string_view>

namespace tiptoe {

class LinkOpener {
public:
    LinkOpener() = delete;
    /// The address the desktop is asked to open, or empty when the link is refused (with `why` set).
    static std::string DesktopAddress(std::string_view link, std::string& why);
    /// Opens the link; false (logged) when it is refused or cannot be handed over.
    static bool Open(std::string_view link);
};

}  // namespace tiptoe
