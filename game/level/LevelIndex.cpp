/*
 * Turns a level index into modes, levels and a list of error messages, going on past a broken
 * entry so that one run reports as many faults as it can. Read takes a file through path, file
 * kind, bytes, nesting and parsing, and a failure at one of these steps ends it with a single
 * message. The parsed tree then goes to IndexReader, where FromJson starts directly, and which
 * fills the LevelIndex it was given. CompareWithCatalogue runs on the finished result and returns
 * its differences without adding them to `errors`, so a caller has to look at both.
 */
#include "game/level/LevelIndex.h"

#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/ConfinedPath.h"
#include "engine/core/Scene.h"
#include "engine/platform/Files.h"
#include "game/level/MissionObjectives.h"

namespace tiptoe {

namespace {

// With the default handler, dump throws on bytes that are not valid UTF-8; replacing them lets the
// message be built. Indent -1 keeps the quoted value on one line.
std::string Quoted(const nlohmann::json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Keeps a reference to the index it fills, so the index must outlive it. Use one reader per index:
// `ids_` spans the modes, which is how an id repeated in another mode is found.
class IndexReader {
public:
    explicit IndexReader(LevelIndex& index) : index_(index) {}

    void Read(const nlohmann::json& json) {
        if (!json.is_object()) return Error("", "the index is a JSON object with a \"modes\" list");
        // An unknown key is reported but does not stop the reading.
        for (auto& [key, value] : json.items())
            if (key != "comment" && key != "modes") Error("/" + key, "unknown key (expected \"comment\" or \"modes\")");
        if (!json.contains("modes") || !json["modes"].is_array())
            return Error("/modes", "missing or not a list of modes");
        const auto& modes = json["modes"];
        for (size_t m = 0; m < modes.size(); ++m) ReadMode(modes[m], "/modes/" + std::to_string(m));
    }

private:
    void ReadMode(const nlohmann::json& j, const std::string& place) {
        // Appended before the checks so that a broken mode still takes up its number. The
        // reference stays valid because nothing else is appended to `index_.modes` during this
        // call.
        IndexedMode& mode = index_.modes.emplace_back();
        if (!j.is_object()) return Error(place, "a mode is an object with \"name\" and \"levels\", found " + Quoted(j));
        for (auto& [key, value] : j.items())
            if (key != "name" && key != "levels") Error(place + "/" + key, "unknown key (expected \"name\" or \"levels\")");
        mode.name = Text(j, "name", place);
        if (!j.contains("levels") || !j["levels"].is_array())
            return Error(place + "/levels", "missing or not a list of levels");
        const auto& levels = j["levels"];
        // ReadLevel returns an entry even after an error: if entry 1 of 3 is broken, the last one
        // is still level 2.
        for (size_t l = 0; l < levels.size(); ++l)
            mode.levels.push_back(ReadLevel(levels[l], place + "/levels/" + std::to_string(l)));
    }

    IndexedLevel ReadLevel(const nlohmann::json& j, const std::string& place) {
        IndexedLevel level;
        if (!j.is_object()) {
            Error(place, "a level is an object with \"id\" and \"template\", found " + Quoted(j));
            return level;
        }
        for (auto& [key, value] : j.items())
            if (key != "id" && key != "template") Error(place + "/" + key, "unknown key (expected \"id\" or \"template\")");
        level.id = Text(j, "id", place);
        // An empty id was already reported by Text, so it is not also counted as a duplicate. A
        // repeated id is kept, and its template is still read.
        if (!level.id.empty() && !ids_.insert(level.id).second)
            Error(place + "/id", "the id \"" + level.id + "\" is used by an earlier level");
        std::string path = Text(j, "template", place);
        if (path.empty()) return level;
        // `templatePath` is filled only after this check passes, so an empty one marks a broken
        // entry.
        if (std::string why = CheckPathForm(path, FileArea::Content); !why.empty()) {
            Error(place + "/template", why);
            return level;
        }
        level.templatePath = path;
        return level;
    }

    /// A member that must be a text that is not empty; empty after reporting an error.
    std::string Text(const nlohmann::json& j, const char* key, const std::string& place) {
        // `j` is const, and operator[] on a const object must not be given a missing key, so this
        // test comes first.
        if (!j.contains(key)) {
            Error(place, std::string("missing \"") + key + "\"");
            return {};
        }
        const auto& v = j[key];
        // The type test has to come first, since get_ref throws on a value that is not a string.
        if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
            Error(place + "/" + key, "expected a text that is not empty, found " + Quoted(v));
            return {};
        }
        return v.get<std::string>();
    }

    // `index_.file` must be set before the reader runs, because each message starts with it.
    void Error(const std::string& place, const std::string& message) {
        index_.errors.push_back(index_.file + ": " + (place.empty() ? "" : place + ": ") + message);
    }

    LevelIndex& index_;
    std::set<std::string> ids_;
};

}  // namespace

LevelIndex LevelIndex::FromJson(std::string file, const nlohmann::json& json) {
    LevelIndex index;
    index.file = std::move(file);
    IndexReader(index).Read(json);
    return index;
}

LevelIndex LevelIndex::Read(const std::filesystem::path& contentRoot, const std::string& path) {
    LevelIndex index;
    index.file = (contentRoot / path).string();
    std::string error;
    // An empty result means the path was refused, with the reason in `error`.
    std::filesystem::path file = ResolveInside(contentRoot, path, FileArea::Content, error);
    if (file.empty()) {
        index.errors.push_back("the level index " + error);
        return index;
    }
    if (std::string kind = NonRegularKind(file); !kind.empty()) {
        index.errors.push_back(index.file + ": cannot read the level index: it is " + kind + ", not a file");
        return index;
    }
    std::string bytes;
    if (!ReadFileBytes(file, bytes)) {
        index.errors.push_back(index.file + ": cannot read the level index (no such file)");
        return index;
    }
    // Checked on the raw bytes, before a tree is built from them, so the recursive dump in Quoted
    // never meets deeper nesting on this route.
    if (size_t deep = FindTooDeepNesting(bytes); deep != std::string::npos) {
        index.errors.push_back(index.file + ": nested more than " + std::to_string(kMaxJsonDepth) +
                               " deep (at byte " + std::to_string(deep) + ")");
        return index;
    }
    nlohmann::json json;
    if (JsonParseError e; !ParseJsonText(bytes, json, e)) {
        index.errors.push_back(index.file + ": not valid JSON (" + e.message + ")");
        return index;
    }
    IndexReader(index).Read(json);
    return index;
}

std::vector<std::string> LevelIndex::CompareWithCatalogue(const std::vector<Mode>& catalogue) const {
    std::vector<std::string> out;
    if (modes.size() != catalogue.size())
        out.push_back(file + ": /modes: " + std::to_string(modes.size()) + " modes, but the texts catalogue has " +
                      std::to_string(catalogue.size()));
    // Stops at the shorter list: with 3 modes against 4 in the catalogue, the count is reported
    // once and modes 0 to 2 are still compared. Broken levels kept their places, so they do not
    // upset the level counts.
    for (size_t m = 0; m < modes.size() && m < catalogue.size(); ++m) {
        const std::string place = file + ": /modes/" + std::to_string(m);
        if (modes[m].name != catalogue[m].modeName)
            out.push_back(place + "/name: \"" + modes[m].name + "\", but the texts catalogue calls mode " +
                          std::to_string(m) + " \"" + catalogue[m].modeName + "\"");
        if (modes[m].levels.size() != catalogue[m].levels.size())
            out.push_back(place + "/levels: " + std::to_string(modes[m].levels.size()) +
                          " levels, but the texts catalogue has " + std::to_string(catalogue[m].levels.size()) +
                          " for \"" + catalogue[m].modeName + "\"");
    }
    return out;
}

}  // namespace tiptoe
