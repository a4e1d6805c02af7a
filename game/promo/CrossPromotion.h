#pragma once
// A panel that advertises one of the maker's other games: a picture, the game's name in capitals and a
// click that opens the game's store page. Each showing uses the game and picture the catalogue service
// downloaded, or else one of the panel's built-in promotions drawn at random.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Ref.h"
#include "engine/ui/Sprite.h"

namespace tiptoe {

class Image;
class Text;
template <class T>
class TypeBuilder;

class CrossPromotion : public Component {
public:
    /// A built-in promotion.
    struct CP {
        std::string name;
        Sprite sprite;
        /// Android package identifier.
        std::string bundleID;
    };

    std::vector<CP> crossPromotions;
    Ref<Image> cpImage;
    Ref<Text> nameText;
    std::string currentBundleID;
    std::string currentGameName;
    Sprite currentSprite;
    bool isLargeCP = false;
    bool isSmallCP = false;

    /// Each showing: analytics, then the downloaded game or a built-in one.
    void OnEnable() override;
    /// Opens the store page of the game on show.
    void OnCPClick();
    void GetGameData();
    void ChooseRandomPromotion();

    static void Register(TypeBuilder<CrossPromotion>& type);
};

template <>
struct FieldCodec<CrossPromotion::CP> {
    static const char* Name() { return "CP"; }
    static void Read(CrossPromotion::CP& v, const nlohmann::json& j, FieldReader& r);
    static nlohmann::json Write(const CrossPromotion::CP& v);
};

}  // namespace tiptoe
