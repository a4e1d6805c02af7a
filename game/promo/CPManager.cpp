/*
 * Fetches a catalogue of games over HTTP, chooses one and loads two pictures for it, all in
 * routines that wait without blocking a frame. Start launches DownloadFile, which saves the
 * response to disk; DeserializeJson reads it back and has ParseCatalogue check it before the
 * members are replaced. Only after the chosen slot passes its range checks does LoadCP run, once
 * per picture. The pictures arrive independently and either may fail, so users ask IsLargeCPLoaded
 * or IsSmallCPLoaded before taking one. A failed step is logged and ends its routine.
 */
#include "game/promo/CPManager.h"


#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/BackgroundTask.h"
#include "engine/platform/Files.h"
#include "engine/platform/GameConfig.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/ImageDecoder.h"
#include "engine/platform/PackageManager.h"
#include "game/core/WorldSingleton.h"

namespace tiptoe {

namespace {

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

// The catalogue and the pictures share the time and redirect settings; only the size limit has a
// key and default of its own.
HttpLimits Limits(const char* maxBytesKey, double maxBytesDefault) {
    HttpLimits limits;
    limits.connectSeconds = GameConfig::Number("crossPromotion.connectSeconds", 5.0);
    limits.totalSeconds = GameConfig::Number("crossPromotion.totalSeconds", 20.0);
    limits.maxRedirects = static_cast<int>(GameConfig::Number("crossPromotion.maxRedirects", 3.0));
    // A negative setting becomes 0 first, because converting a negative double to size_t is
    // undefined.
    limits.maxBytes = static_cast<size_t>(std::max(0.0, GameConfig::Number(maxBytesKey, maxBytesDefault)));
    return limits;
}

}  // namespace

// Builds both lists in locals and moves them out at the very end, so a refused text leaves the
// caller's lists untouched. A missing "cp" or "CPIndex" is no error: the text {} gives true and
// two empty lists, and DownloadFile then stops at its slot check.
bool CPManager::ParseCatalogue(const std::string& text, std::vector<CP>& games, std::vector<int>& index,
                               std::string& error) {
    // The false argument switches exceptions off: bad text comes back as a discarded value instead
    // of a throw.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    if (!doc.is_object()) {
        error = "the catalogue is not a JSON object";
        return false;
    }
    std::vector<CP> readGames;
    std::vector<int> readIndex;
    if (doc.contains("cp")) {
        const nlohmann::json& list = doc["cp"];
        if (!list.is_array()) {
            error = "\"cp\" is not a list";
            return false;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const nlohmann::json& entry = list[i];
            if (!entry.is_object()) {
                error = "cp[" + std::to_string(i) + "] is not an object";
                return false;
            }
            CP game;
            for (auto [key, field] : {std::pair{"gameName", &game.gameName}, std::pair{"smallCpLink", &game.smallCpLink},
                                      std::pair{"largeCpLink", &game.largeCpLink}, std::pair{"bundleID", &game.bundleID}}) {
                // A missing or null text leaves the field empty, while another kind refuses the
                // whole catalogue: a number as the first entry's gameName gives "cp[0].gameName is
                // not a text".
                if (!entry.contains(key) || entry[key].is_null()) continue;
                if (!entry[key].is_string()) {
                    error = "cp[" + std::to_string(i) + "]." + key + " is not a text";
                    return false;
                }
                *field = entry[key].get<std::string>();
            }
            readGames.push_back(std::move(game));
        }
    }
    if (doc.contains("CPIndex")) {
        const nlohmann::json& list = doc["CPIndex"];
        if (!list.is_array()) {
            error = "\"CPIndex\" is not a list";
            return false;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const nlohmann::json& n = list[i];
            // The kind is tested first because get throws on a value that is not a number. 9.0 is
            // refused, since nlohmann stores it as a floating-point number, and so is 3000000000,
            // which is above INT32_MAX.
            bool isInt = n.is_number_integer() && n.get<long long>() >= INT32_MIN && n.get<long long>() <= INT32_MAX;
            if (!isInt) {
                error = "CPIndex[" + std::to_string(i) + "] is not a 32-bit whole number";
                return false;
            }
            readIndex.push_back(static_cast<int>(n.get<long long>()));
        }
    }
    games = std::move(readGames);
    index = std::move(readIndex);
    return true;
}

CPManager* CPManager::Instance() { return RegisteredInPlay<CPManager>(); }

// A copy that is not the first to register turns idle, and its Start then neither outlives the
// scene nor downloads anything.
void CPManager::Awake() {
    if (!RegisterFirst(*this)) idle_ = true;
}

void CPManager::Start() {
    if (idle_) return;
    GetWorld().DontDestroyOnLoad(&Object());
    // A link set on the component wins over the setting.
    if (jsonLink.empty()) jsonLink = GameConfig::Text("crossPromotion.catalogueLink");
    // A build shipped without a catalogue asks nobody (a browser would show a refused request).
    if (jsonLink.empty()) {
        Log::Info("CP: no catalogue link is set; the panels show their built-in promotions");
        return;
    }
    StartRoutine(DownloadFile(jsonLink));
}

void CPManager::OnDestroy() {
    Unregister(*this);
}

// Takes the address by value because the routine keeps using it, in its later warnings too, long
// after the caller has returned.
Routine CPManager::DownloadFile(std::string url) {
    Log::Info("CP Manager Starts");
    co_await WaitSeconds{3.0f};
    co_await NextFrame{};
    Log::Info("DownloadFile Start");
    Analytics::NewDesignEvent("CP : Start");

    std::shared_ptr<HttpRequest> request =
        HttpClient::Of(GetWorld()).Get(url, Limits("crossPromotion.maxCatalogueBytes", 65536));
    // Capturing request by reference works because it lives in the routine's own frame, which
    // lasts across the wait.
    co_await WaitUntil{[&request] { return request->Done(); }};
    const std::filesystem::path& data = GetWorld().Scenes().DataRoot();
    std::filesystem::path path = data / "cp.json";
    std::string error = request->Error();
    // With an empty root the path would be plain "cp.json" in the working directory, so this
    // counts as a failure. It shares the error text with the download and the write, and all three
    // end in the one branch below.
    if (request->Succeeded() && data.empty()) error = "no data folder to keep the catalogue in";
    if (error.empty()) WriteFileAtomically(path, request->Body(), error);
    if (!error.empty()) {
        Log::Error("CP: Error: " + error);
        Analytics::NewDesignEvent("CP : ErrorDownloadingFile");
        co_return;
    }
    Analytics::NewDesignEvent("CP : FileSuccessfullyDownloaded");
    Log::Info("File successfully downloaded and saved to " + path.string());
    bool result = DeserializeJson(path.string());
    co_await NextFrame{};

    Log::Info(std::string("Status:") + TrueFalse(result));
    if (!result) {
        Analytics::NewDesignEvent("CP : UnableToDeserializeJson");
        co_return;
    }
    // A catalogue without this game's slot, or whose slot names no game, promotes nothing; the
    // catalogue's maker hears why in the log.
    const std::string slot = "CPIndex[" + std::to_string(CP_GAME_INDEX) + "]";
    // The slot is number 9, so CPIndex needs at least ten entries.
    if (static_cast<int>(CPIndex.size()) <= CP_GAME_INDEX) {
        Log::Warning("CP: the catalogue " + Log::Quote(url) + " has no " + slot + " (its CPIndex has " +
                     std::to_string(CPIndex.size()) + " entries); nothing is promoted");
        co_return;
    }
    // The slot holds a position in crossPromotionData: with 5 games, a 3 picks the fourth, while 5
    // or -1 is refused.
    int promoted = CPIndex[CP_GAME_INDEX];
    if (promoted < 0 || promoted >= static_cast<int>(crossPromotionData.size())) {
        Log::Warning("CP: the catalogue " + Log::Quote(url) + " has " + slot + " = " + std::to_string(promoted) +
                     ", outside its " + std::to_string(crossPromotionData.size()) + " games; nothing is promoted");
        co_return;
    }
    Analytics::NewDesignEvent("CP : DeserializeJsonSucess");
    gameToPromote = promoted;
    const CP& game = crossPromotionData[static_cast<size_t>(gameToPromote)];
    StartRoutine(LoadLargeCP(game.largeCpLink));
    co_await NextFrame{};
    // Indexed afresh instead of through game: the routine was suspended in between, and a call of
    // DeserializeJson in that time would replace the list and leave the reference dangling.
    StartRoutine(LoadSmallCP(crossPromotionData[static_cast<size_t>(gameToPromote)].smallCpLink));
    co_await NextFrame{};
    Log::Info(Log::Quote(GetBundleId()) + ":" + TrueFalse(IsGameInstalled()));
}

// On each false return the earlier catalogue stays in place, because the members are assigned only
// after the parse has succeeded.
bool CPManager::DeserializeJson(std::string path) {
    std::optional<std::uintmax_t> size = RegularFileSize(path);
    if (!size) return false;
    // The same setting limits the download. The limit itself is still allowed: at 65536, a file of
    // 65536 bytes is read and one of 65537 is refused.
    size_t limit = static_cast<size_t>(std::max(0.0, GameConfig::Number("crossPromotion.maxCatalogueBytes", 65536)));
    if (*size > limit) {
        Log::Warning("CP: the catalogue " + path + " is larger than " + std::to_string(limit) + " bytes");
        return false;
    }
    std::string bytes;
    // If this yields no bytes, ParseCatalogue refuses the empty text as invalid JSON.
    ReadFileBytes(path, bytes);
    Log::Info("Json:" + Log::Quote(bytes, 8192));
    std::vector<CP> games;
    std::vector<int> index;
    std::string error;
    if (!ParseCatalogue(bytes, games, index, error)) {
        Log::Warning("CP: the catalogue " + path + " cannot be read: " + error);
        return false;
    }
    // Rebuilt from the parsed games, so the log shows what was understood: a field the file left
    // out appears as an empty text.
    nlohmann::json cpText = nlohmann::json::array();
    for (const CP& g : games) {
        cpText.push_back({{"gameName", g.gameName}, {"smallCpLink", g.smallCpLink},
                          {"largeCpLink", g.largeCpLink}, {"bundleID", g.bundleID}});
    }
    Log::Info("data.cp:" + Log::Quote(cpText.dump(), 8192));
    Log::Info("data.CPIndex:" + nlohmann::json(index).dump());
    crossPromotionData = std::move(games);
    CPIndex = std::move(index);
    return true;
}

Routine CPManager::LoadLargeCP(std::string url) { return LoadCP(std::move(url), true); }
Routine CPManager::LoadSmallCP(std::string url) { return LoadCP(std::move(url), false); }

// Both pictures take this path; large only selects the sprite to fill and the word used in logs
// and events. The sprite is assigned after a successful decode, so a failure leaves the earlier
// one in place.
Routine CPManager::LoadCP(std::string url, bool large) {
    const std::string which = large ? "Large" : "Small";
    std::shared_ptr<HttpRequest> request =
        HttpClient::Of(GetWorld()).Get(url, Limits("crossPromotion.maxImageBytes", 4194304));
    co_await WaitUntil{[&request] { return request->Done(); }};
    if (!request->Succeeded()) {
        Log::Warning("CP: the " + which + " picture " + Log::Quote(url) + " cannot be downloaded: " + request->Error());
        Analytics::NewDesignEvent("CP : " + which + "CPDownloadFailed");
        co_return;
    }
    // Decoding a large picture takes long enough to stall a frame: it runs on a worker thread.
    struct Decoding {
        std::string bytes;
        int maxSide = 2048;
        DecodedImage image;
        std::string error;
        ImageWarnings warnings;
        bool ok = false;
    };
    // Shared with the worker, whose lambda holds its own reference: the buffers stay alive until
    // the decode ends, even if this routine is gone by then.
    auto job = std::make_shared<Decoding>();
    job->bytes = request->Body();
    // Read here and passed along in the job, so the worker needs nothing but the job itself.
    job->maxSide = static_cast<int>(GameConfig::Number("crossPromotion.maxImageSide", 2048));
    auto task = BackgroundTask::Run([job] {
        job->ok = DecodeImage(job->bytes, job->maxSide, job->image, job->error, &job->warnings);
        return 0;
    });
    // The worker fills the job's results, and this routine does not look at them until the task is
    // done.
    co_await WaitUntil{[&task] { return task->Done(); }};
    // A picture can be made to warn once per chunk, millions of times: the first few say what is wrong.
    for (const std::string& warning : job->warnings.first) {
        Log::Warning("CP: the " + which + " picture " + Log::Quote(url) + " warned: " + Log::Quote(warning));
    }
    // The kept warnings are part of the total: 1000 in total with 5 kept reports 995 more.
    if (auto more = job->warnings.total - static_cast<int64_t>(job->warnings.first.size()); more > 0) {
        Log::Warning("CP: the " + which + " picture " + Log::Quote(url) + " warned " + std::to_string(more) +
                     " more times, not logged");
    }
    // Checked after the warnings are logged, so a refused picture's warnings appear as well.
    if (!job->ok) {
        Log::Warning("CP: the " + which + " picture " + Log::Quote(url) + " is refused: " + job->error);
        Analytics::NewDesignEvent("CP : " + which + "CPDownloadFailed");
        co_return;
    }
    (large ? largeCP : smallCP) = Sprite::FromPixels(job->image.width, job->image.height, job->image.rgba);
    Analytics::NewDesignEvent("CP : " + which + "CPDownloadFSuccess");
}

// Both ends are checked because gameToPromote is a registered field that a scene can set, and the
// list is empty until a catalogue has been read.
std::string CPManager::GetBundleId() const {
    if (gameToPromote < 0 || gameToPromote >= static_cast<int>(crossPromotionData.size())) return "";
    return crossPromotionData[static_cast<size_t>(gameToPromote)].bundleID;
}

std::string CPManager::GetGameName() const {
    if (gameToPromote < 0 || gameToPromote >= static_cast<int>(crossPromotionData.size())) return "";
    return crossPromotionData[static_cast<size_t>(gameToPromote)].gameName;
}

// The logged answer concerns the package GetBundleId returns, and each call writes a log line.
bool CPManager::IsGameInstalled() const {
    bool installed = PackageManager::CanLaunch(GetBundleId());
    Log::Info(std::string("Is Play Games installed: ") + TrueFalse(installed));
    return installed;
}

void CPManager::Register(TypeBuilder<CPManager>& type) {
    type.Field("jsonLink", &CPManager::jsonLink).Field("gameToPromote", &CPManager::gameToPromote);
}

}  // namespace tiptoe
