// The web build compiles every catch away, so a throw stops the page: bad text from outside (scene,
// level index, mesh, scene-list and animator files, message lists, flags, script values) is refused
// with its message and without a C++ throw on the way. Every throw in this program is counted.
#include <cxxabi.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <typeinfo>

#include <gtest/gtest.h>

#include "app/Options.h"
#include "app/ScriptRunner.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "game/level/LevelIndex.h"
#include "game/world/MesssageItem.h"

namespace {
// Goes up by one for each throw expression and is never set back, so tests read it before and
// after their work and compare the difference.
int throwsSeen = 0;
}

namespace __cxxabiv1 {
// A throw expression compiles to a call of this runtime function. Defining it in the test program
// makes those calls land here first; the signature must match the runtime's exactly. A bare
// "throw;" goes through another runtime function and is not counted.
extern "C" void __cxa_throw(void* object, std::type_info* type, void (*destroy)(void*)) {
    using Throw = void (*)(void*, std::type_info*, void (*)(void*));
    // RTLD_NEXT finds the next definition after this one, which is the runtime's own; a plain
    // lookup could return this function and recurse without end. Being static, the lookup is done
    // once.
    static Throw real = reinterpret_cast<Throw>(dlsym(RTLD_NEXT, "__cxa_throw"));
    // Counted before the call below, because the real function unwinds the stack and does not come
    // back.
    ++throwsSeen;
    real(object, type, destroy);
    // The runtime's function does not return, but a plain function pointer can't say so; this
    // tells the compiler.
    __builtin_unreachable();
}
}  // namespace __cxxabiv1

namespace tiptoe {
namespace {

// Content folders holding one file each, removed when the program ends.
struct Scratch {
    // The process id keeps test processes that run side by side out of each other's folders.
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("tiptoe-nothrow-" + std::to_string(::getpid()));
    // The error_code form reports a failed removal through ec; an exception leaving a destructor
    // would end the program.
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
} scratch;

// Returns the content root, not the path of the file. The file name may hold folders, as in
// "levels/index.json", so its parent is created first.
std::filesystem::path Folder(const std::string& name, const std::string& file, const std::string& text) {
    auto root = scratch.root / name;
    std::filesystem::create_directories((root / file).parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // reader opens it.
    std::ofstream(root / file) << text;
    return root;
}

// One refused input. The text in "what" also becomes the test's name, so it must stay unique once
// its punctuation is replaced.
struct BadText {
    const char* what;
    // Kept as a function so that it runs inside the test, between the two readings of the count,
    // and not while the cases are being registered.
    std::function<std::string()> refuse;  // the message the input got
    const char* expected;                 // must appear in it
};

class RefusedWithoutThrowingTest : public ::testing::TestWithParam<BadText> {};

TEST_P(RefusedWithoutThrowingTest, GetsItsMessageAndNoThrow) {
    const int before = throwsSeen;
    // Everything the case does is counted, its preparation included, so helpers called from here
    // must not throw either.
    std::string message = GetParam().refuse();
    EXPECT_EQ(throwsSeen - before, 0) << "threw on the way to: " << message;
    // A part of the message is enough, so a case can leave out folder names or the JSON library's
    // wording.
    EXPECT_NE(message.find(GetParam().expected), std::string::npos) << message;
}

// Uses EXPECT because gtest's ASSERT macros return without a value and can't stand in a function
// that returns a string.
std::string SceneError(const std::string& text) {
    std::string error;
    EXPECT_EQ(ParseScene("test.json", text, error), nullptr);
    return error;
}

// The text must be well-formed JSON: this parse call throws on bad syntax, and that throw would be
// counted. Only values of the wrong kind or size belong here.
std::string MessageError(const char* text) {
    MesssageItem item;
    std::string error;
    EXPECT_FALSE(MesssageItem::Read(nlohmann::json::parse(text), item, error));
    return error;
}

// Places in the expected texts count from 1. In the first case the stray brace is the 14th
// character, hence 1:14; in the second, 1e400 begins at the 28th, so an overflow is reported where
// the number starts.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RefusedWithoutThrowingTest,
    ::testing::Values(
        BadText{"scene syntax", [] { return SceneError("{\"objects\": [}"); }, "test.json:1:14: not valid JSON (syntax error"},
        BadText{"scene number too large", [] { return SceneError("{\"objects\": [{\"position\": [1e400, 0, 0]}]}"); },
                "test.json:1:28: not valid JSON (number overflow parsing '1e400')"},
        BadText{"level index", [] {
                    auto index = LevelIndex::Read(Folder("index", "levels/index.json", "{\"modes\": ["), "levels/index.json");
                    // An empty string stands for "no error" and fails the search for the expected
                    // text, where errors[0] would read past the end.
                    return index.errors.empty() ? std::string() : index.errors[0];
                },
                "index.json: not valid JSON ("},
        BadText{"mesh", [] {
                    std::string error;
                    EXPECT_EQ(ParseMesh("meshes/m.json", "{\"vertices\": [1, 2,", error), nullptr);
                    return error;
                },
                "meshes/m.json: not valid JSON: "},
        BadText{"list of scenes", [] {
                    World world;
                    // Only a yes or no comes back here, so it is turned into a word the shared
                    // check can look for.
                    bool ok = world.Scenes().SetContentRoot(Folder("scenes", "scenes/scenes.json", "[\"scenes/a.json\""));
                    return std::string(ok ? "read" : "refused");
                },
                "refused"},
        BadText{"message text of the wrong kind", [] { return MessageError(R"({"message": 5})"); }, "message is not a text"},
        BadText{"message flag of the wrong kind", [] { return MessageError(R"({"sent": "yes"})"); }, "sent is not true or false"},
        BadText{"message number of the wrong kind", [] { return MessageError(R"({"intValue": "3"})"); },
                "intValue is not a 32-bit whole number"},
        BadText{"message number too large", [] { return MessageError(R"({"intValue": 3000000000})"); },
                "intValue is not a 32-bit whole number"},
        BadText{"animator controller of the wrong kind", [] {
                    std::string error;
                    // The expected path leads to "up": key 0 is [0, [0, "up", 0]], its element 1
                    // is the value, and element 1 of that is the text.
                    auto controller = AnimatorController::Parse(nlohmann::json::parse(
                        R"({"states": [{"name": "Idle", "clip": {"tracks": [{"property": "position", "keys": [[0, [0, "up", 0]]]}]}}]})"), error);
                    EXPECT_EQ(controller, nullptr);
                    return error;
                },
                "/states/0/clip/tracks/0/keys/0/1/1: expected a number"},
        BadText{"animator controller element index too large", [] {
                    std::string error;
                    // The index is all digits but too large for 32 bits, so checking the
                    // characters alone would let it through.
                    EXPECT_EQ(AnimatorController::Parse(nlohmann::json::parse(
                        R"({"states": [{"name": "A", "clip": {"tracks": [{"property": "field:Lamp.colour[99999999999]", "keys": [[0, 1]]}]}}]})"), error), nullptr);
                    return error;
                },
                "an element index is written [0], [1]..."},
        BadText{"flag with a bad number", [] {
                    AppOptions options;
                    auto errors = ParseOptions({"--frame-time", "fast"}, options);
                    return errors.empty() ? std::string() : errors[0];
                },
                "--frame-time expects seconds above 0 and at most 1, got 'fast'"},
        BadText{"flag with a number too small for a float", [] {
                    AppOptions options;
                    // 1e-60 is above 0 as a double but below the smallest float, about 1.4e-45, so
                    // it would turn into 0 when narrowed.
                    auto errors = ParseOptions({"--frame-time", "1e-60"}, options);
                    return errors.empty() ? std::string() : errors[0];
                },
                "got '1e-60'"},
        BadText{"script value that is no JSON", [] {
                    World world;
                    ScriptRunner runner{world};
                    runner.LoadText("test.tts", "expect scene fast");
                    // Stops when the runner has no more to do; the bound of 5 frames keeps a
                    // script that never fails from hanging the test.
                    for (int frame = 0; frame < 5 && runner.BeforeFrame(); ++frame) {
                        world.Frame(1.0f / 60.0f);
                        runner.AfterFrame();
                    }
                    return runner.Error();
                },
                "test.tts:1:"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores: "scene syntax" becomes
        // "scene_syntax". The cast is needed because isalnum is undefined for negative char
        // values.
        std::string name = info.param.what;
        for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// The count itself: a throw that is caught still counts.
TEST(ThrowCountTest, CountsEveryThrow) {
    // Without this test, a hook that was never reached would leave the count at 0 and every case
    // above would pass unnoticed.
    const int before = throwsSeen;
    try {
        throw std::runtime_error("counted");
    } catch (const std::exception&) {
    }
    EXPECT_EQ(throwsSeen - before, 1);
}

// The parser's own answer: the byte it stopped at and the library's message, the value left null.
TEST(ParseJsonTextTest, GivesTheTreeOrThePlaceOfTheFault) {
    nlohmann::json out;
    JsonParseError error;
    ASSERT_TRUE(ParseJsonText(R"({"a": [1, 2.5, "x", true, null]})", out, error));
    EXPECT_EQ(out, nlohmann::json::parse(R"({"a": [1, 2.5, "x", true, null]})"));
    EXPECT_FALSE(ParseJsonText("[1, 2] 3", out, error));
    // The value still held the tree from the first parse, so this shows that a failure clears it.
    EXPECT_TRUE(out.is_null());
    // Bytes count from 1: "[1, 2]" takes six, the space is the seventh, and the stray 3 is the
    // eighth.
    EXPECT_EQ(error.byte, 8u);
    EXPECT_NE(error.message.find("syntax error"), std::string::npos) << error.message;
    // The byte 0xff can't occur in UTF-8, so the string is refused although its quotes match.
    EXPECT_FALSE(ParseJsonText("\"\xff\"", out, error));
    EXPECT_NE(error.message.find("invalid string"), std::string::npos) << error.message;
}

}  // namespace
}  // namespace tiptoe
