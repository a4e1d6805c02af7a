#pragma once
// Opens a link for the player: only "https:" links are opened, handed to the desktop's opener as one
// argument (posix_spawnp, never a shell). A store link ("market:") names an app in the phone's store,
// which a desktop does not have: it is logged and nothing is opened. Anything else is refused. Without
// a desktop session the request is only logged.
#include <string>
#include <string_view>

namespace tiptoe {

class LinkOpener {
public:
    LinkOpener() = delete;
    enum class Kind { Refused, Web, Store };
    /// What the link is; for Refused, `why` says why.
    static Kind Classify(std::string_view link, std::string& why);
    /// Opens a web link; false (logged) when nothing was opened.
    static bool Open(std::string_view link);
};

}  // namespace tiptoe
