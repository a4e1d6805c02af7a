#pragma once
// The cross-promotion catalogue: downloads a small JSON catalogue of the maker's other games, keeps it
// as "cp.json" in the data folder, picks the game this game promotes (its slot CP_GAME_INDEX of the
// catalogue's CPIndex list) and downloads that game's small and large pictures for the promotion
// panels. Every step sends a "CP : ..." design event.
//
// The catalogue and the pictures come from the network and are untrusted: sizes are limited (settings
// under "crossPromotion."), a value of the wrong kind makes the catalogue unreadable rather than
// crashing, pictures are checked before they are decoded, and the decoding runs on a worker thread.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Sprite.h"

namespace tiptoe {

template <class T>
class TypeBuilder;

class CPManager : public Component {
public:
    /// One game of the catalogue.
    struct CP {
        std::string gameName;
        std::string smallCpLink;
        std::string largeCpLink;
        /// Android package identifier: the store page and the installed test.
        std::string bundleID;
    };

    /// The running service (the first created; later scenes' copies stay idle).
    static CPManager* Instance();
    /// This game's slot in the catalogue's CPIndex list.
    static constexpr int CP_GAME_INDEX = 9;

    Sprite smallCP;
    Sprite largeCP;
    std::vector<CP> crossPromotionData;
    std::vector<int> CPIndex;
    int gameToPromote = 0;
    /// The catalogue's address (setting "crossPromotion.catalogueLink" when empty).
    std::string jsonLink;

    void Awake() override;
    /// Survives scene loads and starts the download.
    void Start() override;
    void OnDestroy() override;

    /// Logs, waits 3 s and a frame, downloads the catalogue, reads it and loads the promoted game's pictures.
    Routine DownloadFile(std::string url);
    /// True when `path` held a readable catalogue, now in crossPromotionData and CPIndex.
    bool DeserializeJson(std::string path);
    Routine LoadLargeCP(std::string url);
    Routine LoadSmallCP(std::string url);

    bool IsLargeCPLoaded() const { return static_cast<bool>(largeCP); }
    bool IsSmallCPLoaded() const { return static_cast<bool>(smallCP); }
    Sprite GetLargeCP() const { return largeCP; }
    Sprite GetSmallCP() const { return smallCP; }
    /// The promoted game's package identifier (empty before the catalogue is read).
    std::string GetBundleId() const;
    std::string GetGameName() const;
    /// Whether the device can launch the promoted game.
    bool IsGameInstalled() const;

    /// Reads a catalogue's text; false (with `error`) when it is not JSON or a value has the wrong kind.
    static bool ParseCatalogue(const std::string& text, std::vector<CP>& games, std::vector<int>& index,
                               std::string& error);

    static void Register(TypeBuilder<CPManager>& type);

private:
    Routine LoadCP(std::string url, bool large);
    bool idle_ = false;
};

}  // namespace tiptoe
