#pragma once
// The script driver: a small command language that drives a running game the way a person would
// and reads back what they would see. docs/SCRIPTING.md is the reference; in short:
//
//   #! --scene 2            first line: default command-line options for this script
//   frames 30               run 30 frames
//   wait 1.5                run until 1.5 s of game time passed
//   wait-until active Canvas/Panel true within 10
//   call GamePlay GamePlayManager.LevelComplete
//   call Canvas/Pause/Resume Press
//   set Player Rigidbody.mass 2
//   print field Player Transform.position
//   expect pref Coins 1050
//   quit
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Signal.h"

namespace tiptoe {

class World;
class GameObject;
class ScriptRecorder;
struct Arg;

class ScriptRunner {
public:
    /// One command: its words after the command name, split like a shell (double quotes group).
    using Handler = std::function<void(ScriptRunner&, const std::vector<std::string>& args)>;

    explicit ScriptRunner(World& world);

    /// Reads a script file; false (with the message in Error()) when it cannot be read.
    bool Load(const std::filesystem::path& file);
    /// Uses script text directly (tests).
    void LoadText(std::string name, const std::string& text);
    /// The options on a first line "#! --scene 2 ...", split into words.
    std::vector<std::string> HeaderOptions() const { return header_; }

    /// How a command shows in a recording (--record): copied as written, or (the authoring commands)
    /// replaced by the plain commands it runs through Generate.
    enum class Recorded { Copied, Generated };
    /// Adds or replaces a command (the real-time layer adds input, tap and screenshot commands).
    void AddCommand(const std::string& name, Handler handler, Recorded recorded = Recorded::Copied);
    /// Whether a command of this name exists and how it is recorded.
    std::optional<Recorded> CommandKind(const std::string& name) const;
    /// Records the run from here on (not owned; must outlive the runner's use of it).
    void RecordTo(ScriptRecorder* recorder) { recorder_ = recorder; }
    /// The script's lines as written (comments and the "#!" line included).
    const std::vector<std::string>& SourceLines() const { return source_; }

    /// Runs commands until one waits for frames or the script ends; call before each frame.
    /// Returns false once the script has ended (finished, failed or asked to quit).
    bool BeforeFrame();
    /// Call after each frame so waits can count it.
    void AfterFrame();

    bool Finished() const { return finished_; }
    bool FailedScript() const { return failed_; }
    const std::string& Error() const { return error_; }
    /// Bytes of log kept for `expect log` (bounded however long the run).
    size_t LogCopyBytes() const;

    // ---- for command handlers ----
    World& GetWorld() { return world_; }
    /// Ends the script with a failure naming the script line.
    void Fail(const std::string& message);
    /// Prints a result line (stdout).
    void Print(const std::string& line);
    /// The object at a path; fails the script (and returns nullptr) when there is none.
    GameObject* Object(const std::string& path);
    /// Waits: frames, game seconds, or until a condition holds (checked after each frame).
    void WaitFrames(int frames);
    void WaitGameSeconds(double seconds);
    void WaitUntil(std::function<bool()> condition, double timeoutSeconds, std::string what);
    /// Runs a plain command line on behalf of an authoring command, and records it in its place.
    void Generate(const std::string& line);
    /// Steers over many frames: `step` is called before each frame while no wait is pending; it runs
    /// inputs and a wait through Generate and returns true, or returns false once done or failed.
    void RunTask(std::function<bool()> step) { task_ = std::move(step); }
    /// Turns a script word into an argument: true/false, 12, 1.5, "text", @Path (an object).
    std::optional<Arg> ParseArg(const std::string& word);
    /// Splits a line into words; quotes group words and are removed.
    static std::vector<std::string> Split(const std::string& line);

    /// Reads the subject of print/expect ("active PATH", "field PATH Type.field", "pref KEY", ...).
    /// Returns nullopt after failing the script.
    std::optional<nlohmann::json> Read(const std::vector<std::string>& words, size_t& used);

private:
    struct Line {
        int number;
        std::string text;
    };
    void Execute(const std::vector<std::string>& words);
    void RegisterBuiltins();
    void AddWaitCommands();   // frames, wait, wait-real, wait-until
    void AddCallCommands();   // call, broadcast
    void AddStateCommands();  // set, activate, timescale, load-scene
    void AddReadCommands();   // print, expect, echo, quit
    /// Keeps a log line for `expect log`: the latest lines only, at most about a megabyte.
    void KeepLogLine(std::string_view line);

    struct Command {
        Handler handler;
        Recorded recorded = Recorded::Copied;
    };

    World& world_;
    std::string name_;
    std::vector<std::string> source_;
    std::vector<Line> lines_;
    std::vector<std::string> header_;
    size_t next_ = 0;
    int currentLine_ = 0;
    std::map<std::string, Command> commands_;
    ScriptRecorder* recorder_ = nullptr;
    std::function<bool()> task_;  // the steering in progress

    // The wait in progress.
    int waitFrames_ = 0;
    double waitUntilTime_ = -1.0;
    std::function<bool()> waitCondition_;
    double waitTimeout_ = 0.0;
    double waitElapsed_ = 0.0;
    std::string waitWhat_;
    int stalledFrames_ = 0;

    bool finished_ = false;
    bool failed_ = false;
    std::string error_;
    // The latest log lines, bounded by KeepLogLine; a line may come from a worker thread.
    mutable std::mutex logMutex_;
    std::string logText_;
    Subscription logLines_;  // after logText_: disconnected before it goes

public:
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;
};

}  // namespace tiptoe
