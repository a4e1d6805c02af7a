/*
 * Plays pretend reward videos for two ad interfaces over one shared Core, which holds the clock,
 * the ads and the single video slot. BeginFrame feeds real frame time to Tick, which first settles
 * loads that have come due and then moves the video's countdown. Show fills the slot, and Close
 * empties it once the video is watched or may be skipped. Outcomes reach listeners through the
 * main thread queue, so game code never runs inside the call that caused them.
 */
#include "engine/platform/LocalAdNetwork.h"

#include <algorithm>
#include <vector>

#include "engine/platform/GameConfig.h"

namespace tiptoe {

namespace {

struct NetworkSettings {
    bool ready = true;
    float loadSeconds = 1.0f;
    bool failToShow = false;
};

// Builds keys such as "ads.first.ready" from the network's name. A negative loadSeconds becomes 0,
// so a due time never lies before the moment the load began.
NetworkSettings Read(std::string_view network) {
    std::string prefix = "ads." + std::string(network) + ".";
    NetworkSettings s;
    s.ready = GameConfig::Flag(prefix + "ready", true);
    s.loadSeconds = static_cast<float>(std::max(0.0, GameConfig::Number(prefix + "loadSeconds", 1.0)));
    s.failToShow = GameConfig::Flag(prefix + "failToShow", false);
    return s;
}

// Held to 0..600 seconds: a setting of 900 plays for 600, and -5 gives a video that is watched as
// soon as it is shown.
float VideoSeconds() { return static_cast<float>(std::clamp(GameConfig::Number("ads.videoSeconds", 5.0), 0.0, 600.0)); }
bool Skippable() { return GameConfig::Flag("ads.skippable", true); }

}  // namespace

/// Everything the network knows; the ads it hands out share it, so they stay safe to use whatever
/// outlives what.
struct LocalAdNetwork::Core {
    // A load moves Empty to Loading, then to Loaded, or back to Empty when it fails. Closing a
    // video leaves its ad in Shown, from which Load may start again.
    enum class AdState { Empty, Loading, Loaded, Shown };
    // Owned by the LocalRewardedAd handed to the game; Core keeps only weak pointers, so dropping
    // that object also cancels its load.
    struct Ad {
        std::string unit;
        AdState state = AdState::Empty;
        double loadDue = 0.0;
        RewardedAdSignals signals;
    };
    // onWatched runs at most once, when the countdown ends; onClosed runs when Close takes the
    // video off the screen.
    struct Video {
        std::string network;
        float length = 0.0f;
        float elapsed = 0.0f;
        bool skippable = true;
        bool watched = false;
        std::function<void()> onWatched;
        std::function<void(bool watched)> onClosed;
    };

    MainThreadQueue::Poster queue;
    double now = 0.0;
    bool firstInitialized = false;
    bool secondInitialized = false;
    double secondInitializedAt = 0.0;
    bool pauseOnBackground = false;
    std::vector<std::weak_ptr<Ad>> ads;
    std::optional<Video> video;

    void Post(const std::function<void()>& handler) {
        if (handler) queue.Post(handler);
    }
    /// Raises one of the ad's signals at a later frame, if the ad is still there then; whoever
    /// listens at that time hears it.
    void Notify(std::weak_ptr<Ad> ad, Signal<> RewardedAdSignals::*which) {
        // The ad is held weakly while the work waits, so a queued signal does not keep a dropped
        // ad alive.
        queue.Post([ad = std::move(ad), which] {
            if (auto alive = ad.lock()) (alive->signals.*which).Emit();
        });
    }

    void Tick(float seconds) {
        now += seconds;
        std::erase_if(ads, [](const std::weak_ptr<Ad>& w) { return w.expired(); });
        // Copied first: a handler run later may load again, but nothing here runs handlers inline.
        for (auto& weak : std::vector(ads)) {
            std::shared_ptr<Ad> ad = weak.lock();
            if (!ad || ad->state != AdState::Loading || now < ad->loadDue) continue;
            // Readiness is read when the load falls due, not when it starts, so changing the
            // setting during the wait still decides the outcome.
            if (Read("first").ready) {
                ad->state = AdState::Loaded;
                Notify(ad, &RewardedAdSignals::adLoaded);
            } else {
                ad->state = AdState::Empty;
                Notify(ad, &RewardedAdSignals::adFailedToLoad);
            }
        }
        // Once watched, the countdown stops but the video stays in its slot until Close, which
        // blocks any other video meanwhile.
        if (video && !video->watched) {
            video->elapsed += seconds;
            if (video->elapsed >= video->length) {
                // Set before the callback so that later ticks cannot earn the reward twice.
                video->watched = true;
                if (video->onWatched) video->onWatched();
            }
        }
    }
};

namespace {

class LocalRewardedAd final : public RewardedAd {
public:
    LocalRewardedAd(std::shared_ptr<LocalAdNetwork::Core> core, std::shared_ptr<LocalAdNetwork::Core::Ad> ad)
        : core_(std::move(core)), ad_(std::move(ad)) {}

    void Load(const AdRequest&) override {
        using State = LocalAdNetwork::Core::AdState;
        // A repeated call neither restarts the wait nor throws away a loaded video.
        if (ad_->state == State::Loading || ad_->state == State::Loaded) return;
        ad_->state = State::Loading;
        // With the clock at 10 and loadSeconds at 1 the load is due at 11. Even a load of 0
        // seconds is settled by a later Tick, not here.
        ad_->loadDue = core_->now + Read("first").loadSeconds;
    }

    bool IsLoaded() const override { return ad_->state == LocalAdNetwork::Core::AdState::Loaded; }

    void Show() override {
        using State = LocalAdNetwork::Core::AdState;
        // An ad refused because another video is on screen stays Loaded and can be shown later.
        if (ad_->state != State::Loaded || core_->video) {
            core_->Notify(ad_, &RewardedAdSignals::adFailedToShow);
            return;
        }
        if (Read("first").failToShow) {
            // A loaded video that fails is used up, as a real network's would be.
            ad_->state = State::Empty;
            core_->Notify(ad_, &RewardedAdSignals::adFailedToShow);
            return;
        }
        ad_->state = State::Shown;
        // Queued before the Tick below, so listeners hear of the opening before the reward even
        // when the length is zero.
        core_->Notify(ad_, &RewardedAdSignals::adOpening);
        LocalAdNetwork::Core::Video video;
        video.network = "first";
        video.length = VideoSeconds();
        video.skippable = Skippable();
        std::weak_ptr<LocalAdNetwork::Core::Ad> weak = ad_;
        // A plain pointer, because Core owns the video and the video owns these callbacks: a
        // shared pointer would make Core keep itself alive while the video is in its slot.
        auto core = core_.get();
        video.onWatched = [core, weak] {
            if (auto ad = weak.lock()) core->Notify(ad, &RewardedAdSignals::userEarnedReward);
        };
        // Ignores whether the video was watched: closing early sends adClosed with no
        // userEarnedReward before it.
        video.onClosed = [core, weak](bool) {
            if (auto ad = weak.lock()) core->Notify(ad, &RewardedAdSignals::adClosed);
        };
        core_->video = std::move(video);
        // A zero-length video is watched at once.
        core_->Tick(0.0f);
    }

protected:
    RewardedAdSignals& Signals() override { return ad_->signals; }

private:
    std::shared_ptr<LocalAdNetwork::Core> core_;
    std::shared_ptr<LocalAdNetwork::Core::Ad> ad_;
};

}  // namespace

LocalAdNetwork& LocalAdNetwork::Of(World& world) {
    if (LocalAdNetwork* network = world.Get<LocalAdNetwork>()) return *network;
    MainThreadQueue& queue = MainThreadQueue::Of(world);
    return world.AddSubsystem(std::make_unique<LocalAdNetwork>(queue.GetPoster()));
}

LocalAdNetwork::LocalAdNetwork(MainThreadQueue::Poster queue) : core_(std::make_shared<Core>()) {
    core_->queue = std::move(queue);
}

void LocalAdNetwork::SetPauseOnBackground(bool pause) { core_->pauseOnBackground = pause; }

void LocalAdNetwork::Initialize(std::function<void()> onComplete) {
    core_->firstInitialized = true;
    core_->Post(onComplete);
}

std::unique_ptr<RewardedAd> LocalAdNetwork::CreateRewardedAd(const std::string& adUnitId) {
    auto ad = std::make_shared<Core::Ad>();
    ad->unit = adUnitId;
    core_->ads.push_back(ad);
    return std::make_unique<LocalRewardedAd>(core_, std::move(ad));
}

void LocalAdNetwork::InitializePlacements(const std::string&, bool) {
    // A second call must not move the start time, or the placement would have to wait again.
    if (core_->secondInitialized) return;
    core_->secondInitialized = true;
    core_->secondInitializedAt = core_->now;
}

bool LocalAdNetwork::IsReady(std::string_view placement) const {
    if (!core_->secondInitialized || placement != Placement || core_->video) return false;
    NetworkSettings s = Read("second");
    // Initialised at 3 with loadSeconds at 1, the placement is ready from 4 on. The settings are
    // read on each call, so the answer can change between calls.
    return s.ready && core_->now - core_->secondInitializedAt >= s.loadSeconds;
}

void LocalAdNetwork::Show(std::string_view placement, std::function<void(AdShowResult)> onResult) {
    Core* core = core_.get();
    auto report = [core, onResult](AdShowResult result) {
        // The queued work copies the handler and the result but not the Core pointer, so it can
        // run after Core is gone.
        if (onResult) core->Post([onResult, result] { onResult(result); });
    };
    if (!IsReady(placement) || Read("second").failToShow) {
        report(AdShowResult::Failed);
        return;
    }
    Core::Video video;
    video.network = "second";
    video.length = VideoSeconds();
    video.skippable = Skippable();
    // There is no onWatched here: this network's single result, reward included, waits for Close.
    video.onClosed = [report](bool watched) { report(watched ? AdShowResult::Finished : AdShowResult::Skipped); };
    core_->video = std::move(video);
    core_->Tick(0.0f);
}

std::optional<LocalAdNetwork::VideoOnScreen> LocalAdNetwork::Showing() const {
    if (!core_->video) return std::nullopt;
    const Core::Video& v = *core_->video;
    VideoOnScreen s;
    s.length = v.length;
    // The last tick may overshoot: 5.02 seconds elapsed of 5 shows 0 left, not a negative time.
    s.secondsLeft = std::max(0.0f, v.length - v.elapsed);
    s.watched = v.watched;
    s.canClose = v.watched || v.skippable;
    s.network = v.network;
    return s;
}

void LocalAdNetwork::Close() {
    if (!core_->video) return;
    if (!core_->video->watched && !core_->video->skippable) return;
    // The video is moved out and the slot emptied before onClosed runs, so the callback finds no
    // video showing and is not destroyed while it runs.
    Core::Video video = std::move(*core_->video);
    core_->video.reset();
    if (video.onClosed) video.onClosed(video.watched);
}

bool LocalAdNetwork::FirstInitialized() const { return core_->firstInitialized; }
bool LocalAdNetwork::SecondInitialized() const { return core_->secondInitialized; }
bool LocalAdNetwork::PauseOnBackground() const { return core_->pauseOnBackground; }

void LocalAdNetwork::Advance(float seconds) { core_->Tick(seconds); }

void LocalAdNetwork::BeginFrame(World& world) { Advance(world.GetTime().UnscaledDeltaTime()); }

}  // namespace tiptoe
