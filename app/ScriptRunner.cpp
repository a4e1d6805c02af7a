/*
 * Runs a text script against the live world, a few commands between frames. LoadText turns the
 * text into numbered command lines. Before each frame BeforeFrame executes them through the
 * commands_ table until one sets a wait, and after the frame AfterFrame counts that wait down.
 * Handlers do not return a result: they call Fail, which stores the first error and ends the
 * script. Read gives print, expect and wait-until the same way of looking at the game, and the log
 * lines it searches are collected from the moment the runner is built.
 */
#include "app/ScriptRunner.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

#include "app/ScriptRecorder.h"
#include "engine/core/ConfinedPath.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/PlayerPrefs.h"

namespace tiptoe {

namespace {
// A wait that sees no game time pass for this many frames is a script error, not a hang.
constexpr int kStalledFrameLimit = 100000;
// Unscaled seconds a wait-until may take when the script gives no `within`.
constexpr double kDefaultTimeout = 60.0;
// The longest wait or time limit a script may ask for: an hour of game (or real) time.
constexpr double kMaxWaitSeconds = 3600.0;
// How much of the log `expect log` searches: the latest lines, so a long run keeps a bounded copy.
constexpr size_t kLogCopyLimit = 1 << 20;
// At a 1/60 s frame a scale of 100 already asks for about 83 physics steps: 100 x 0.0167 / 0.02.
constexpr double kMaxTimeScale = 100.0;

/// Field values a script writes resolve object paths in the live world.
class ScriptFieldReader : public FieldReader {
public:
    // Both references must outlive the reader. The string must start empty, since Error keeps just
    // the first message and callers take an empty string for success.
    ScriptFieldReader(World& world, std::string& error) : world_(world), error_(error) {}
    GameObject* ResolveObject(std::string_view path) override {
        GameObject* o = world_.Find(path);
        if (!o) Error("no object at path '" + std::string(path) + "'");
        return o;
    }
    std::shared_ptr<const PrefabAsset> LoadPrefab(std::string_view path) override {
        std::string e;
        auto asset = world_.Scenes().Prefabs().Load(std::string(path), e);
        if (!asset) Error(e);
        return asset;
    }
    void Error(const std::string& message) override {
        if (error_.empty()) error_ = message;
    }
    TypeRegistry& Types() override { return TypeRegistry::Global(); }
    std::filesystem::path Folder(FileArea area) override {
        return area == FileArea::Data ? world_.Scenes().DataRoot() : world_.Scenes().ContentRoot();
    }

private:
    World& world_;
    std::string& error_;
};

// Numbers match within 0.0001, or within 0.01 percent once the expected value is larger than 1 in
// size: an expected 250 accepts 249.975 to 250.025. Arrays match element by element with the same
// tolerance, so a vector can be written in rounded figures; arrays of different length fall
// through to the exact comparison and differ.
bool SameValue(const nlohmann::json& actual, const nlohmann::json& expected) {
    if (actual.is_number() && expected.is_number()) {
        double a = actual.get<double>(), e = expected.get<double>();
        return std::abs(a - e) <= 1e-4 * std::max(1.0, std::abs(e));
    }
    if (actual.is_array() && expected.is_array() && actual.size() == expected.size()) {
        for (size_t i = 0; i < actual.size(); ++i) {
            if (!SameValue(actual[i], expected[i])) return false;
        }
        return true;
    }
    return actual == expected;
}

// Split has already removed the script's quotes, so "5" and 5 both arrive here as the number 5,
// and [1,2,3] as an array. For the text 5 the JSON quotes must survive the split: "\"5\"".
nlohmann::json ParseValue(const std::string& word) {
    if (FindTooDeepNesting(word) != std::string::npos) return word;  // read as text: the field reports it
    nlohmann::json value;
    JsonParseError error;
    if (ParseJsonText(word, value, error)) return value;
    return word;  // a bare word is a text
}

/// Values as a person reads them: texts bare, numbers with at most six significant digits.
std::string Show(const nlohmann::json& j) {
    if (j.is_string()) return j.get<std::string>();
    if (j.is_number_float()) {
        double v = j.get<double>();
        // Rounding noise shows as 0, not as 1e-08 or -0.
        if (std::abs(v) < 5e-7) v = 0.0;
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.6g", v);
        return buffer;
    }
    if (j.is_array()) {
        std::string out = "[";
        for (size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + Show(j[i]);
        return out + "]";
    }
    return detail::Shown(j);
}
}  // namespace

ScriptRunner::ScriptRunner(World& world) : world_(world) {
    RegisterBuiltins();
    // The callback holds `this`, so the connection must not outlive the runner; the destructor
    // drops it before the members go away.
    logLines_ = Log::Connect([this](LogLevel, std::string_view line) { KeepLogLine(line); });
}

ScriptRunner::~ScriptRunner() { logLines_.Reset(); }

size_t ScriptRunner::LogCopyBytes() const {
    std::lock_guard lock(logMutex_);
    return logText_.size();
}

void ScriptRunner::KeepLogLine(std::string_view line) {
    std::lock_guard lock(logMutex_);
    logText_.append(line.substr(0, kLogCopyLimit));
    logText_.push_back('\n');
    if (logText_.size() <= kLogCopyLimit) return;
    // Drop the oldest half at a line break: each byte is moved about twice, however long the run.
    size_t cut = logText_.find('\n', logText_.size() - kLogCopyLimit / 2);
    // Cutting after the line break lets the copy start with a whole line. At 1048600 bytes the
    // search starts at 524312, so about half a megabyte stays.
    logText_.erase(0, cut == std::string::npos ? logText_.size() - kLogCopyLimit / 2 : cut + 1);
}

bool ScriptRunner::Load(const std::filesystem::path& file) {
    // A FIFO would wait for a writer for ever, and a folder reads as an empty script that "passes".
    std::string kind = NonRegularKind(file);
    std::ifstream in;
    if (kind.empty()) in.open(file);
    if (!kind.empty() || !in) {
        failed_ = finished_ = true;
        error_ = file.string() + ": cannot read the script" + (kind.empty() ? "" : ": it is " + kind + ", not a file");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    LoadText(file.string(), text.str());
    return true;
}

// Blank lines and comments are left out of lines_ but still counted, so an error names the line an
// editor shows. source_ keeps every line as written, for a recorder. A script of "#! x", an empty
// line and "wait 1" gives a header_ of one word, x, and one command with number 3.
void ScriptRunner::LoadText(std::string name, const std::string& text) {
    name_ = std::move(name);
    lines_.clear();
    header_.clear();
    source_.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        source_.push_back(line);
        if (number == 1 && line.starts_with("#!")) {
            header_ = Split(line.substr(2));
            continue;
        }
        size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        lines_.push_back({number, line.substr(start)});
    }
    next_ = 0;
    finished_ = failed_ = false;
}

// Quotes may open inside a word and turn blanks and # into plain characters: ab"c d"e is the one
// word abc de. Inside them a backslash takes the next character as it is, so \n gives n, not a
// line break. A quote still open at the end of the line is closed by it.
std::vector<std::string> ScriptRunner::Split(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inQuotes = false, hasWord = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (inQuotes) {
            if (c == '\\' && i + 1 < line.size()) {
                word.push_back(line[++i]);
            } else if (c == '"') {
                inQuotes = false;
            } else {
                word.push_back(c);
            }
        } else if (c == '"') {
            // The quote itself sets hasWord, so "" counts as an empty word.
            inQuotes = hasWord = true;
        } else if (c == '#' && !hasWord) {
            // A # starts a comment only between words: a#b stays one word.
            break;  // a comment to the end of the line
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (hasWord) words.push_back(word);
            word.clear();
            hasWord = false;
        } else {
            word.push_back(c);
            hasWord = true;
        }
    }
    if (hasWord) words.push_back(word);
    return words;
}

void ScriptRunner::AddCommand(const std::string& name, Handler handler, Recorded recorded) {
    commands_[name] = Command{std::move(handler), recorded};
}

std::optional<ScriptRunner::Recorded> ScriptRunner::CommandKind(const std::string& name) const {
    auto it = commands_.find(name);
    if (it == commands_.end()) return std::nullopt;
    return it->second.recorded;
}

void ScriptRunner::Generate(const std::string& line) {
    if (recorder_) recorder_->Generated(line);
    Execute(Split(line));
}

void ScriptRunner::Fail(const std::string& message) {
    // The first failure wins. A handler or a wait condition may fail again after it, and the later
    // message would hide the cause.
    if (failed_) return;
    failed_ = finished_ = true;
    // A message may carry words of the script: one escaped line of bounded length, whatever the line held.
    error_ = name_ + ":" + std::to_string(currentLine_) + ": " + Log::Quote(message, 2000);
}

void ScriptRunner::Print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

GameObject* ScriptRunner::Object(const std::string& path) {
    GameObject* o = world_.Find(path);
    if (!o) Fail("no object at path '" + path + "'");
    return o;
}

void ScriptRunner::WaitFrames(int frames) { waitFrames_ = std::max(frames, 0); }

// The target is an absolute game time, so a changed time scale alters how many frames the wait
// takes, not where it ends. A negative waitUntilTime_ means no such wait; `wait 0` is still a wait
// and lasts one frame.
void ScriptRunner::WaitGameSeconds(double seconds) {
    waitUntilTime_ = world_.GetTime().TimeSinceStart() + seconds;
    stalledFrames_ = 0;
}

// Tested at once, so a condition that already holds costs no frame. Otherwise it is stored and
// AfterFrame calls it once a frame, after the caller has returned, so what it refers to must still
// exist then.
void ScriptRunner::WaitUntil(std::function<bool()> condition, double timeoutSeconds, std::string what) {
    if (condition()) return;
    waitCondition_ = std::move(condition);
    waitTimeout_ = timeoutSeconds;
    waitElapsed_ = 0.0;
    waitWhat_ = std::move(what);
}

// Returns true when a frame has to run before the script can go on, and false once the script has
// ended. Commands that do not wait run back to back in the same call, so a block of `set` lines
// takes effect before the next frame.
bool ScriptRunner::BeforeFrame() {
    while (!finished_) {
        if (waitFrames_ > 0 || waitUntilTime_ >= 0.0 || waitCondition_) return true;
        // A task_ goes on across waits and comes before the next script line. Each call must set a
        // wait, or return false to end; one that did neither would keep this loop spinning for
        // ever, so it fails the script.
        if (task_) {
            if (!task_()) {
                task_ = nullptr;
            } else if (!finished_ && waitFrames_ == 0 && waitUntilTime_ < 0.0 && !waitCondition_) {
                task_ = nullptr;
                Fail("internal: a steering command neither waited nor ended");
            }
            continue;
        }
        if (next_ >= lines_.size()) {
            finished_ = true;
            break;
        }
        const Line& line = lines_[next_++];
        currentLine_ = line.number;
        std::vector<std::string> words = Split(line.text);
        // Told before the command runs, so what it generates lands below its own source line. An
        // unknown command has no kind and is copied like a plain one.
        if (recorder_ && !words.empty()) recorder_->SourceLine(line.number, CommandKind(words[0]) != Recorded::Generated);
        Execute(words);
    }
    return false;
}

// Waits are counted after the frame: `frames 3` lets BeforeFrame return true three times before
// the next line runs.
void ScriptRunner::AfterFrame() {
    if (waitFrames_ > 0) --waitFrames_;
    if (waitUntilTime_ >= 0.0) {
        double before = waitUntilTime_;
        if (world_.GetTime().TimeSinceStart() + 1e-6 >= waitUntilTime_) waitUntilTime_ = -1.0;
        // Counts the frames without game time since this wait began, whether or not they follow
        // each other. A time scale of 0 would otherwise leave the script waiting for good.
        if (world_.GetTime().DeltaTime() == 0.0f && ++stalledFrames_ > kStalledFrameLimit) {
            waitUntilTime_ = -1.0;
            Fail("wait: game time stands still (time scale " + std::to_string(world_.GetTime().TimeScale()) +
                 "), the wait until " + std::to_string(before) + " s would never end");
        }
    }
    if (waitCondition_) {
        // Unscaled time, so the limit still runs out while the time scale is 0.
        waitElapsed_ += world_.GetTime().UnscaledDeltaTime();
        // The condition is tested before the limit, so one that comes true in the last frame
        // passes.
        if (waitCondition_()) {
            waitCondition_ = nullptr;
        } else if (waitElapsed_ > waitTimeout_) {
            waitCondition_ = nullptr;
            Fail("wait-until " + waitWhat_ + ": still not true after " + std::to_string(waitTimeout_) + " s");
        }
    }
}

// Tries the narrowest reading first: true and false, @PATH for an object, whole number, decimal,
// then text. 12 is an int, 1.5 and 1e3 are floats, 12a is text. nullopt is returned only for an
// @PATH that is not found, with the script already failed.
std::optional<Arg> ScriptRunner::ParseArg(const std::string& word) {
    if (word == "true") return Arg(true);
    if (word == "false") return Arg(false);
    if (!word.empty() && word[0] == '@') {
        GameObject* o = Object(word.substr(1));
        if (!o) return std::nullopt;
        return Arg(o);
    }
    char* end = nullptr;
    long i = std::strtol(word.c_str(), &end, 10);
    if (!word.empty() && *end == '\0') return Arg(static_cast<int>(i));
    double d = std::strtod(word.c_str(), &end);
    if (!word.empty() && *end == '\0') return Arg(static_cast<float>(d));
    return Arg(word);
}

// Reads the subject at the start of w and sets `used` to the number of words it took, so expect
// finds the expected value right after it: `field /Door Lid.angle 3` uses three words and leaves
// the last to compare. nullopt means the script has failed.
std::optional<nlohmann::json> ScriptRunner::Read(const std::vector<std::string>& w, size_t& used) {
    auto need = [&](size_t n, const char* form) {
        if (w.size() < n) {
            Fail(std::string("expected: ") + form);
            return false;
        }
        used = n;
        return true;
    };
    if (w.empty()) {
        Fail("expected what to read: active, active-self, exists, field, pref, scene, timescale, frame, log, analytics");
        return std::nullopt;
    }
    const std::string& what = w[0];
    if (what == "active" || what == "active-self") {
        if (!need(2, "active PATH")) return std::nullopt;
        GameObject* o = Object(w[1]);
        if (!o) return std::nullopt;
        return nlohmann::json(what == "active" ? o->ActiveInHierarchy() : o->ActiveSelf());
    }
    if (what == "exists") {
        if (!need(2, "exists PATH")) return std::nullopt;
        return nlohmann::json(world_.Find(w[1]) != nullptr);
    }
    if (what == "field") {
        if (!need(3, "field PATH Component.field")) return std::nullopt;
        GameObject* o = Object(w[1]);
        if (!o) return std::nullopt;
        // Split at the first dot: Lid.angle gives the type Lid and the field angle. Transform and
        // GameObject are picked out by name, as their values come from the methods below and not
        // from FindField.
        size_t dot = w[2].find('.');
        if (dot == std::string::npos) {
            Fail("expected Component.field, got '" + w[2] + "'");
            return std::nullopt;
        }
        std::string typeName = w[2].substr(0, dot), field = w[2].substr(dot + 1);
        if (typeName == "Transform") {
            const Transform& t = o->GetTransform();
            if (field == "position") return FieldCodec<Vec3>::Write(t.Position());
            if (field == "localPosition") return FieldCodec<Vec3>::Write(t.LocalPosition());
            if (field == "eulerAngles") return FieldCodec<Vec3>::Write(t.EulerAngles());
            if (field == "localScale") return FieldCodec<Vec3>::Write(t.LocalScale());
            Fail("Transform has position, localPosition, eulerAngles and localScale, not '" + field + "'");
            return std::nullopt;
        }
        if (typeName == "GameObject") {
            if (field == "name") return nlohmann::json(o->Name());
            if (field == "tag") return nlohmann::json(o->Tag());
            if (field == "layer") return nlohmann::json(o->Layer());
            Fail("GameObject has name, tag and layer, not '" + field + "'");
            return std::nullopt;
        }
        Component* c = o->GetComponent(typeName);
        if (!c) {
            Fail("object '" + w[1] + "' has no " + typeName + " component");
            return std::nullopt;
        }
        if (field == "enabled") return nlohmann::json(c->Enabled());
        const FieldInfo* f = c->Type().FindField(field);
        if (!f) {
            Fail(typeName + " has no field '" + field + "'");
            return std::nullopt;
        }
        return f->write(*c);
    }
    if (what == "pref") {
        if (!need(2, "pref KEY")) return std::nullopt;
        // A key that does not exist reads as null, so `expect pref KEY null` checks for its
        // absence.
        if (!PlayerPrefs::HasKey(w[1])) return nlohmann::json(nullptr);
        // The \x01 default is a marker: if it comes back there was no text to read, and the key is
        // read as a whole number.
        std::string text = PlayerPrefs::GetString(w[1], "\x01");
        if (text != "\x01") return nlohmann::json(text);
        return nlohmann::json(PlayerPrefs::GetInt(w[1], 0));
    }
    if (what == "scene") {
        used = 1;
        return nlohmann::json(world_.Scenes().ActiveSceneIndex());
    }
    if (what == "timescale") {
        used = 1;
        return nlohmann::json(world_.GetTime().TimeScale());
    }
    if (what == "frame") {
        used = 1;
        return nlohmann::json(world_.GetTime().FrameCount());
    }
    if (what == "log" || what == "analytics") {
        if (!need(2, "log TEXT")) return std::nullopt;
        if (what == "log") {
            std::lock_guard lock(logMutex_);
            return nlohmann::json(logText_.find(w[1]) != std::string::npos);
        }
        for (auto& e : Analytics::RecentEvents()) {
            if (e.find(w[1]) != std::string::npos) return nlohmann::json(true);
        }
        return nlohmann::json(false);
    }
    Fail("cannot read '" + what + "' (active, active-self, exists, field, pref, scene, timescale, frame, log, analytics)");
    return std::nullopt;
}

// Handlers get the words after the name and report trouble through Fail, so there is no result to
// return. An empty list does nothing.
void ScriptRunner::Execute(const std::vector<std::string>& words) {
    if (words.empty()) return;
    auto it = commands_.find(words[0]);
    if (it == commands_.end()) {
        std::vector<std::string> names;
        for (auto& [name, command] : commands_) names.push_back(name);
        std::string hint = NearestName(words[0], names);
        Fail("unknown command '" + words[0] + "'" + (hint.empty() ? "" : " (did you mean '" + hint + "'?)"));
        return;
    }
    std::vector<std::string> args(words.begin() + 1, words.end());
    it->second.handler(*this, args);
}

// ---------------------------------------------------------------- built-in commands

namespace {
using Args = std::vector<std::string>;

// The whole word must be a number: 3x fails, 1e3 is 1000. `out` is written even on failure, so
// callers must look at the result first.
bool ReadNumber(ScriptRunner& s, const std::string& word, double& out) {
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    // nan and inf would make waits that never end and time that stops.
    if (word.empty() || *end != '\0' || !std::isfinite(out)) {
        s.Fail("expected a number, got '" + word + "'");
        return false;
    }
    return true;
}

/// Seconds for a wait or a time limit: a number from 0 to kMaxWaitSeconds ("wait 1e12" is a typo, not
/// a run of thirty thousand years).
bool ReadSeconds(ScriptRunner& s, const std::string& word, const char* what, double& out) {
    if (!ReadNumber(s, word, out)) return false;
    if (out < 0 || out > kMaxWaitSeconds) {
        s.Fail(std::string(what) + ": expected 0 to " + std::to_string(static_cast<int>(kMaxWaitSeconds)) +
               " seconds, got " + word);
        return false;
    }
    return true;
}

/// call and broadcast: "PATH OPERATION [ARG]"; the object and the optional argument, or nullptr after
/// failing the script.
GameObject* CallTarget(ScriptRunner& s, const Args& a, const char* usage, Arg& arg) {
    if (a.size() < 2 || a.size() > 3) {
        s.Fail(usage);
        return nullptr;
    }
    GameObject* o = s.Object(a[0]);
    if (!o) return nullptr;
    // Without a third word, arg keeps the value the caller passed in.
    if (a.size() == 3) {
        auto parsed = s.ParseArg(a[2]);
        if (!parsed) return nullptr;
        arg = *parsed;
    }
    return o;
}

std::string JoinWords(const Args& words, size_t count) {
    std::string out;
    for (size_t i = 0; i < count && i < words.size(); ++i) out += (i ? " " : "") + words[i];
    return out;
}
}  // namespace

void ScriptRunner::RegisterBuiltins() {
    AddWaitCommands();
    AddCallCommands();
    AddStateCommands();
    AddReadCommands();
}

void ScriptRunner::AddWaitCommands() {
    AddCommand("frames", [](ScriptRunner& s, const Args& a) {
        double n = 0;
        if (a.size() != 1) return s.Fail("usage: frames N");
        if (!ReadNumber(s, a[0], n)) return;
        // Checked before the cast, since converting a double beyond int's range is undefined.
        // `frames 0` goes through and waits for nothing.
        if (n < 0 || n > std::numeric_limits<int>::max())
            return s.Fail("frames: expected 0 or more frames, got " + a[0]);
        s.WaitFrames(static_cast<int>(n));
    });
    AddCommand("wait", [](ScriptRunner& s, const Args& a) {
        double t = 0;
        if (a.size() != 1) return s.Fail("usage: wait SECONDS (game time)");
        if (ReadSeconds(s, a[0], "wait", t)) s.WaitGameSeconds(t);
    });
    AddCommand("wait-real", [](ScriptRunner& s, const Args& a) {
        double t = 0;
        if (a.size() != 1) return s.Fail("usage: wait-real SECONDS");
        if (!ReadSeconds(s, a[0], "wait-real", t)) return;
        // Shared so that every copy of the lambda adds to the same counter.
        auto elapsed = std::make_shared<double>(0.0);
        World* world = &s.GetWorld();
        // The condition adds up the same frame times as AfterFrame, so it is met before the limit:
        // for `wait-real 3` at 3 s, with the limit at 4 s.
        s.WaitUntil(
            [elapsed, world, t] {
                *elapsed += world->GetTime().UnscaledDeltaTime();
                return *elapsed + 1e-6 >= t;
            },
            t + 1.0, "wait-real");
    });
    AddCommand("wait-until", [](ScriptRunner& s, const Args& a) {
        // wait-until SUBJECT... VALUE [within SECONDS]
        Args w = a;
        double timeout = kDefaultTimeout;
        // `wait-until field /Door Lid.angle 3 within 5` has `within` second to last: 5 becomes the
        // limit, 3 the expected value and the first three words the subject.
        if (w.size() >= 2 && w[w.size() - 2] == "within") {
            if (!ReadSeconds(s, w.back(), "wait-until ... within", timeout)) return;
            w.resize(w.size() - 2);
        }
        if (w.size() < 2) return s.Fail("usage: wait-until SUBJECT VALUE [within SECONDS]");
        nlohmann::json expected = ParseValue(w.back());
        Args subject(w.begin(), w.end() - 1);
        // The lambda outlives this handler, so it copies the words and the expected value and
        // holds the runner by pointer.
        ScriptRunner* self = &s;
        s.WaitUntil(
            [self, subject, expected] {
                size_t used = 0;
                // A missing object is "not yet": read quietly.
                if ((subject[0] == "active" || subject[0] == "field") && subject.size() > 1 &&
                    !self->GetWorld().Find(subject[1]))
                    return false;
                // An unknown subject makes Read fail the script on the first test, so a typo does
                // not use up the whole limit.
                auto value = self->Read(subject, used);
                return value && SameValue(*value, expected);
            },
            timeout, JoinWords(w, w.size()));
    });
}

void ScriptRunner::AddCallCommands() {
    AddCommand("call", [](ScriptRunner& s, const Args& a) {
        Arg arg;
        GameObject* o = CallTarget(s, a, "usage: call PATH [Component.]OPERATION [ARG]", arg);
        if (!o) return;
        size_t dot = a[1].find('.');
        if (dot == std::string::npos) {
            // Without a type name the message goes to the object as a whole. No receiver at all is
            // an error, so a misspelt operation does not pass unnoticed.
            if (o->SendMessage(a[1], arg) == 0) s.Fail("nothing on '" + a[0] + "' has an operation '" + a[1] + "'");
            return;
        }
        std::string typeName = a[1].substr(0, dot), op = a[1].substr(dot + 1);
        if (typeName == "GameObject") {
            const OperationInfo* info = TypeRegistry::Global().ObjectType().FindOperation(op);
            if (!info) return s.Fail("GameObject has no operation '" + op + "'");
            // The object's own operations read their argument unchecked (a missing one would throw).
            if (info->arg != ArgKind::None && info->arg != arg.Kind())
                return s.Fail("GameObject." + op + " takes " + ArgKindName(info->arg) + ", given " +
                              ArgKindName(arg.Kind()));
            info->call(o, arg);
            return;
        }
        Component* c = o->GetComponent(typeName);
        if (!c) return s.Fail("object '" + a[0] + "' has no " + typeName + " component");
        if (!c->CallOperation(op, arg)) s.Fail(typeName + " has no operation '" + op + "' taking " + ArgKindName(arg.Kind()));
    });
    AddCommand("broadcast", [](ScriptRunner& s, const Args& a) {
        Arg arg;
        // Unlike call, the outcome is not looked at: a broadcast that reaches no receiver does not
        // fail the script.
        if (GameObject* o = CallTarget(s, a, "usage: broadcast PATH OPERATION [ARG]", arg)) o->BroadcastMessage(a[1], arg);
    });
}

void ScriptRunner::AddStateCommands() {
    AddCommand("set", [](ScriptRunner& s, const Args& a) {
        if (a.size() != 3) return s.Fail("usage: set PATH Component.field VALUE");
        GameObject* o = s.Object(a[0]);
        if (!o) return;
        size_t dot = a[1].find('.');
        if (dot == std::string::npos) return s.Fail("expected Component.field, got '" + a[1] + "'");
        std::string typeName = a[1].substr(0, dot), field = a[1].substr(dot + 1);
        nlohmann::json value = ParseValue(a[2]);
        if (typeName == "Transform" && (field == "position" || field == "localPosition" || field == "eulerAngles")) {
            std::string error;
            ScriptFieldReader reader(s.GetWorld(), error);
            Vec3 p{0.0f};
            FieldCodec<Vec3>::Read(p, value, reader);
            // Checked before a setter is called, so a bad value leaves the Transform as it was.
            if (!error.empty()) return s.Fail(error);
            if (field == "position") {
                o->GetTransform().SetPosition(p);
            } else if (field == "localPosition") {
                o->GetTransform().SetLocalPosition(p);
            } else {
                o->GetTransform().SetEulerAngles(p);
            }
            return;
        }
        Component* c = o->GetComponent(typeName);
        if (!c) return s.Fail("object '" + a[0] + "' has no " + typeName + " component");
        if (field == "enabled") {
            if (!value.is_boolean()) return s.Fail("enabled is true or false");
            c->SetEnabled(value.get<bool>());
            return;
        }
        const FieldInfo* f = c->Type().FindField(field);
        if (!f) return s.Fail(typeName + " has no field '" + field + "'");
        std::string error;
        ScriptFieldReader reader(s.GetWorld(), error);
        // Object and prefab paths in the value are looked up through the reader; one that cannot
        // be found leaves its message in error and fails the script.
        f->read(*c, value, reader);
        if (!error.empty()) s.Fail("set " + a[1] + ": " + error);
    });
    AddCommand("activate", [](ScriptRunner& s, const Args& a) {
        if (a.size() != 2 || (a[1] != "true" && a[1] != "false")) return s.Fail("usage: activate PATH true|false");
        if (GameObject* o = s.Object(a[0])) o->SetActive(a[1] == "true");
    });
    AddCommand("timescale", [](ScriptRunner& s, const Args& a) {
        double t = 0;
        if (a.size() != 1) return s.Fail("usage: timescale X");
        if (!ReadNumber(s, a[0], t)) return;
        // Each frame runs (scale x frame time / 0.02) physics steps: a huge scale never finishes a frame.
        if (t < 0 || t > kMaxTimeScale) return s.Fail("timescale: expected 0 to 100, got " + a[0]);
        // 0 is allowed and stops game time. A `wait` in that state fails after kStalledFrameLimit
        // frames, while wait-real still ends.
        s.GetWorld().GetTime().SetTimeScale(static_cast<float>(t));
    });
    AddCommand("load-scene", [](ScriptRunner& s, const Args& a) {
        double n = 0;
        if (a.size() != 1) return s.Fail("usage: load-scene N");
        if (!ReadNumber(s, a[0], n)) return;
        // A fraction such as 1.5 is refused, not rounded to a neighbouring scene. With four
        // scenes, 0 to 3 pass.
        if (n < 0 || n >= s.GetWorld().Scenes().SceneCount() || n != std::floor(n))
            return s.Fail("there is no scene " + a[0]);
        s.GetWorld().Scenes().LoadScene(static_cast<int>(n));
        // A frame passes before the next line, so that line does not run in the same gap between
        // frames that asked for the load.
        s.WaitFrames(1);
    });
}

void ScriptRunner::AddReadCommands() {
    AddCommand("print", [](ScriptRunner& s, const Args& a) {
        size_t used = 0;
        auto value = s.Read(a, used);
        if (!value) return;
        s.Print(JoinWords(a, used) + " = " + Show(*value));
    });
    AddCommand("expect", [](ScriptRunner& s, const Args& a) {
        size_t used = 0;
        auto value = s.Read(a, used);
        if (!value) return;
        // These three may stand without a value and then mean true. `expect exists /Door` uses
        // both words and ends here; `expect exists /Door false` has one left over and is compared
        // below.
        if (used == a.size() && (a[0] == "log" || a[0] == "analytics" || a[0] == "exists")) {
            if (*value != true) s.Fail("expect " + a[0] + " " + a[1] + ": not found");
            return;
        }
        // Exactly one word must be left for the value, so a text with blanks needs quotes.
        if (used + 1 != a.size()) return s.Fail("usage: expect SUBJECT VALUE");
        nlohmann::json expected = ParseValue(a[used]);
        if (!SameValue(*value, expected))
            s.Fail("expect " + JoinWords(a, used) + ": expected " + Show(expected) + ", got " + Show(*value));
    });
    AddCommand("echo", [](ScriptRunner& s, const Args& a) { s.Print(JoinWords(a, a.size())); });
    AddCommand("quit", [](ScriptRunner& s, const Args&) {
        // Ends the script without failing it; the lines after it do not run.
        s.finished_ = true;
        s.GetWorld().Quit();
    });
}

}  // namespace tiptoe
