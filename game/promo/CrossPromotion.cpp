/*
 * Fills a promotion panel each time it is enabled. If CPManager already has the picture for the
 * panel's size, that picture and the promoted game's data are shown; otherwise a random entry of
 * the panel's own list is used. Both paths set currentBundleID, which OnCPClick turns into the
 * store link, so a click leads to the game on show.
 */
#include "game/promo/CrossPromotion.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/LinkOpener.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/core/RecordReader.h"
#include "game/promo/CPManager.h"

namespace tiptoe {

namespace {
// The lambda takes unsigned char because toupper is undefined for negative values, which a plain
// char above 127 can be. It works byte by byte, so it does not treat a multi-byte UTF-8 letter as
// one letter.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}
}  // namespace

template <RecordOf<CrossPromotion::CP> R, class Visit>
void Members(R& v, Visit&& visit) {
    visit("name", v.name);
    visit("sprite", v.sprite);
    visit("bundleID", v.bundleID);
}

void FieldCodec<CrossPromotion::CP>::Read(CrossPromotion::CP& v, const nlohmann::json& j, FieldReader& r) {
    ReadRecord(v, j, r, "CP");
}
nlohmann::json FieldCodec<CrossPromotion::CP>::Write(const CrossPromotion::CP& v) {
    return WriteRecord(v);
}

void CrossPromotion::OnEnable() {
    Analytics::NewDesignEvent("CP : Shown");
    CPManager* service = CPManager::Instance();
    if (isLargeCP) {
        Analytics::NewDesignEvent("CP : LargeCPShown");
        if (service && service->IsLargeCPLoaded()) {
            if (cpImage) cpImage->SetSprite(service->GetLargeCP());
            GetGameData();
        } else {
            ChooseRandomPromotion();
        }
    }
    // Not an else: with both flags set this part runs second, and its picture and data replace the
    // large ones.
    if (isSmallCP) {
        Analytics::NewDesignEvent("CP : SmallCPShown");
        bool loaded = service && service->IsSmallCPLoaded();
        Log::Info(std::string("CPManager.Instance.IsSmallCPLoaded():") + (loaded ? "True" : "False"));
        if (loaded) {
            if (cpImage) cpImage->SetSprite(service->GetSmallCP());
            GetGameData();
        } else {
            ChooseRandomPromotion();
        }
    }
}

// Without a service the panel keeps its current data. currentSprite is not changed here, as
// OnEnable gives the service's picture straight to cpImage.
void CrossPromotion::GetGameData() {
    CPManager* service = CPManager::Instance();
    if (!service) return;
    currentBundleID = service->GetBundleId();
    currentGameName = service->GetGameName();
    if (nameText) nameText->text = Upper(currentGameName);
}

void CrossPromotion::ChooseRandomPromotion() {
    // With nothing to choose from the panel keeps what it showed last.
    if (crossPromotions.empty()) return;
    // The index is used unchecked, so Range has to leave out its upper end: three entries allow 0,
    // 1 and 2.
    int index = GetWorld().GetRandom().Range(0, static_cast<int>(crossPromotions.size()));
    const CP& chosen = crossPromotions[static_cast<size_t>(index)];
    currentBundleID = chosen.bundleID;
    currentSprite = chosen.sprite;
    currentGameName = chosen.name;
    if (nameText) nameText->text = Upper(currentGameName);
    if (cpImage) cpImage->SetSprite(currentSprite);
}

// The market: scheme opens the Android store page of the package. With both flags set, the click
// is counted as large only.
void CrossPromotion::OnCPClick() {
    std::string link = "market://details?id=" + currentBundleID;
    Analytics::NewDesignEvent("CP : Clicked");
    if (isLargeCP) {
        Analytics::NewDesignEvent("CP : LargeCPClicked");
    } else if (isSmallCP) {
        Analytics::NewDesignEvent("CP : SmallCPClicked");
    }
    LinkOpener::Open(link);
}

// The current values are registered too, so a scene can give a panel with an empty list something
// to link to.
void CrossPromotion::Register(TypeBuilder<CrossPromotion>& type) {
    type.Field("crossPromotions", &CrossPromotion::crossPromotions)
        .Field("cpImage", &CrossPromotion::cpImage)
        .Field("nameText", &CrossPromotion::nameText)
        .Field("currentBundleID", &CrossPromotion::currentBundleID)
        .Field("currentGameName", &CrossPromotion::currentGameName)
        .Field("currentSprite", &CrossPromotion::currentSprite)
        .Field("isLargeCP", &CrossPromotion::isLargeCP)
        .Field("isSmallCP", &CrossPromotion::isSmallCP);
    type.Operation("OnCPClick", &CrossPromotion::OnCPClick);
    type.Operation("GetGameData", &CrossPromotion::GetGameData);
    type.Operation("ChooseRandomPromotion", &CrossPromotion::ChooseRandomPromotion);
}

}  // namespace tiptoe
