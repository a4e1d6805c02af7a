#pragma once
// What a reward-video button calls: it records which reward the video grants and asks for a video.
#include "engine/core/Component.h"

namespace tiptoe {

template <class T>
class TypeBuilder;

class VideoRewardPanel : public Component {
public:
    /// Click sound, Data_KJ::AdType = Adtype, then a video through the controller (dropped without one).
    void RewardedAd(int Adtype);

    static void Register(TypeBuilder<VideoRewardPanel>& type);
};

}  // namespace tiptoe
