/*
 * Turns scene and prefab JSON into trees of game objects and hands them to the world. Text is
 * checked for depth, parsed without exceptions, then kept as a scene document or a cached prefab
 * asset. A builder works in two passes: the first makes objects and components and queues the
 * field values, the second reads those values once the tree stands, so a field may name an object
 * that comes later in the file. Build errors gather in one list with file and place, and a single
 * one discards the whole result. Adopting and activating the objects comes last.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/ConfinedPath.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace tiptoe {

// ---------------------------------------------------------------- files

namespace {
std::string ReadText(const std::filesystem::path& file, bool& ok) {
    // Only plain files: a folder reads as empty, and a device such as /dev/zero never ends.
    std::error_code ec;
    // The error_code form reports a missing or unreachable path as false instead of throwing.
    ok = std::filesystem::is_regular_file(file, ec);
    if (!ok) return {};
    // Binary mode keeps the bytes as they are on disk, so parser offsets and the line and column
    // made from them fit the file.
    std::ifstream in(file, std::ios::binary);
    ok = static_cast<bool>(in);
    std::ostringstream text;
    // An empty file sets the fail bit of `text`, not of `in`; the result is then an empty string
    // with ok still true, and the parser is the one to reject it.
    text << in.rdbuf();
    return text.str();
}

// "file:line:column" for a byte offset, for people.
std::string Where(const std::string& file, const std::string& text, size_t offset) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < text.size() && i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return file + ":" + std::to_string(line) + ":" + std::to_string(column);
}

bool Parse(const std::string& file, const std::string& text, nlohmann::json& out, std::string& error) {
    // The scan needs only the raw text, so text nested too deeply is refused before a tree is
    // built from it.
    if (size_t deep = FindTooDeepNesting(text); deep != std::string::npos) {
        error = Where(file, text, deep) + ": nested more than " + std::to_string(kMaxJsonDepth) + " deep";
        return false;
    }
    JsonParseError e;
    if (ParseJsonText(text, out, e)) return true;
    std::string what = e.message;
    // The library's syntax errors carry "parse_error" in their message. Its own position prefix is
    // cut off up to "syntax error", because Where already gives the place. The byte it reports
    // counts from 1, hence the minus one for an offset that counts from 0.
    if (what.find("parse_error") != std::string::npos) {
        size_t cut = what.find("syntax error");
        error = Where(file, text, e.byte > 0 ? e.byte - 1 : 0) + ": not valid JSON (" +
                (cut == std::string::npos ? what : what.substr(cut)) + ")";
        return false;
    }
    // A number too large for a double ("1e400") is out_of_range: point at the quoted literal of the
    // message in the text.
    size_t open = what.find('\''), close = what.rfind('\'');
    // With no quotes in the message both searches give npos, the comparison is false and the error
    // names the file alone. Otherwise the place is the first spot in the text where the literal
    // occurs.
    size_t at = open < close ? text.find(what.substr(open + 1, close - open - 1)) : std::string::npos;
    // Drops the bracketed exception id at the front of the message; the 2 steps over "] " itself.
    size_t cut = what.find("] ");
    error = (at == std::string::npos ? file : Where(file, text, at)) + ": not valid JSON (" +
            (cut == std::string::npos ? what : what.substr(cut + 2)) + ")";
    return false;
}
}  // namespace

namespace {
// The library's own tree builder, asked not to throw; the first parse error is kept instead.
class NoThrowTreeBuilder {
public:
    using json = nlohmann::json;
    // The false turns off exceptions in the library's builder. `out` and `error` are held by
    // reference and must outlive the parse.
    NoThrowTreeBuilder(json& out, JsonParseError& error) : tree_(out, false), error_(error) {}
    // The parser calls these handlers as it meets each token, and a handler that returns false
    // stops it. They pass the token on to the library's builder and return its answer.
    bool null() { return tree_.null(); }
    bool boolean(bool v) { return tree_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return tree_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return tree_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const std::string& s) { return tree_.number_float(v, s); }
    bool string(std::string& v) { return tree_.string(v); }
    bool binary(json::binary_t& v) { return tree_.binary(v); }
    bool start_object(std::size_t n) { return tree_.start_object(n); }
    bool key(std::string& v) { return tree_.key(v); }
    bool end_object() { return tree_.end_object(); }
    bool start_array(std::size_t n) { return tree_.start_array(n); }
    bool end_array() { return tree_.end_array(); }
    // Keeps the message as text, since the exception object belongs to the parser and is gone
    // after the call. Returning false ends the parse, so no later error can overwrite this one.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        error_.byte = position;
        error_.message = e.what();
        failed = true;
        return false;
    }
    bool failed = false;

private:
    nlohmann::detail::json_sax_dom_parser<json> tree_;
    JsonParseError& error_;
};
}  // namespace

// Returns true with the tree in `out`, or false with `out` reset to null and `error` filled by the
// handler.
bool ParseJsonText(std::string_view text, nlohmann::json& out, JsonParseError& error) {
    out = nlohmann::json();
    NoThrowTreeBuilder builder(out, error);
    if (nlohmann::json::sax_parse(text.begin(), text.end(), &builder) && !builder.failed) return true;
    // The builder writes straight into `out`, so a parse that breaks off leaves half a tree there;
    // callers get null instead.
    out = nlohmann::json();
    return false;
}

// Gives the offset of the first bracket that opens one level too many, or npos. Exactly
// kMaxJsonDepth open levels still pass. Brackets are only counted, not matched by kind; malformed
// text is left to the parser.
size_t FindTooDeepNesting(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so the quote in "a\"[" does not end the string and
                // the bracket after it is not counted.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

// Returns null with `error` set unless the text is valid JSON with the outer shape of a scene. The
// entries of the list are not looked at here; the builder reports on them.
std::shared_ptr<SceneDocument> ParseScene(std::string file, const std::string& text, std::string& error) {
    auto json = std::make_shared<nlohmann::json>();
    if (!Parse(file, text, *json, error)) return nullptr;
    // The order matters: operator[] on a changeable json adds a null member for a missing key and
    // throws on a list, so the type and the key are checked first.
    if (!json->is_object() || !json->contains("objects") || !(*json)["objects"].is_array()) {
        error = file + ": a scene file is an object with an \"objects\" list";
        return nullptr;
    }
    auto doc = std::make_shared<SceneDocument>();
    doc->file = std::move(file);
    doc->json = std::move(json);
    return doc;
}

std::shared_ptr<SceneDocument> ReadSceneFile(const std::filesystem::path& file, std::string& error) {
    // Asked first so that the message can say what stands at the path instead of just that reading
    // failed.
    if (std::string kind = NonRegularKind(file); !kind.empty()) {
        error = file.string() + ": cannot read the scene file: it is " + kind + ", not a file";
        return nullptr;
    }
    bool ok = false;
    std::string text = ReadText(file, ok);
    if (!ok) {
        error = file.string() + ": cannot read the scene file";
        return nullptr;
    }
    return ParseScene(file.string(), text, error);
}

std::shared_ptr<const PrefabAsset> PrefabLibrary::Load(const std::string& path, std::string& error) {
    {
        // The lock covers only the lookup and, further down, the insertion, so a slow file read
        // does not hold up other callers. Two threads may therefore read the same prefab at once.
        std::lock_guard lock(mutex_);
        if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    }
    std::filesystem::path file = ResolveInside(root_, path, FileArea::Content, error);
    if (file.empty()) {
        error = "prefab " + error;
        return nullptr;
    }
    // Messages show the path as the content names it, not where its links lead.
    const std::string shown = (root_ / path).string();
    bool ok = false;
    std::string text = ReadText(file, ok);
    if (!ok) {
        std::string kind = NonRegularKind(file);
        error = "prefab '" + path + "' not found (looked for " + shown + (kind.empty() ? "" : ": " + kind) + ")";
        return nullptr;
    }
    nlohmann::json json;
    if (!Parse(shown, text, json, error)) return nullptr;
    if (!json.is_object() || !json.contains("object") || !json["object"].is_object()) {
        error = shown + ": a prefab file is an object with an \"object\" entry";
        return nullptr;
    }
    // Only the "object" entry goes into the asset; other top-level members of the file are dropped
    // with `json`.
    auto asset = std::make_shared<const PrefabAsset>(path, std::move(json["object"]));
    std::lock_guard lock(mutex_);
    // emplace keeps an entry that is already there, so when two threads loaded the same path both
    // return the asset that was stored first. Failed loads return earlier and are not cached, so a
    // later call tries the file again.
    return cache_.emplace(path, asset).first->second;
}

void PrefabLibrary::SetContentRoot(std::filesystem::path root) {
    // The cache is keyed by path relative to the root, so under a new root the same key would give
    // a prefab of the old folder. Assets already handed out live on through their shared_ptr.
    std::lock_guard lock(mutex_);
    root_ = std::move(root);
    cache_.clear();
}

// Fills the library's cache ahead of a build by walking the JSON and, through each prefab found,
// the JSON of that prefab. The walk uses its own stack instead of recursion.
void PreloadPrefabs(const nlohmann::json& json, PrefabLibrary& library) {
    // Any text ending in ".json" may name a prefab (an object's "prefab" or a prefab field).
    std::vector<const nlohmann::json*> stack{&json};
    // Each path is tried once, which also ends the walk when prefabs name each other in a circle.
    std::set<std::string> seen;
    while (!stack.empty()) {
        const nlohmann::json* j = stack.back();
        stack.pop_back();
        if (j->is_string()) {
            const std::string& s = j->get_ref<const std::string&>();
            // ".json" is 5 characters long, so the size test asks for at least one character
            // before the ending.
            if (s.size() > 5 && s.ends_with(".json") && seen.insert(s).second) {
                std::string error;
                // The error is dropped on purpose: the text may not be a prefab path at all, and a
                // real reference that fails is reported by the build. The pointer pushed here
                // outlives `asset` because the library's cache holds the asset, so the content
                // root must not change during the walk.
                if (auto asset = library.Load(s, error)) stack.push_back(&asset->Object());
            }
        } else if (j->is_structured()) {
            for (auto& e : *j) stack.push_back(&e);
        }
    }
}

// ---------------------------------------------------------------- building

class SceneBuilder : public FieldReader {
public:
    // `errors` belongs to the caller. Failed only asks whether it is empty, so messages already in
    // it would count as a failure of this build.
    SceneBuilder(World& world, PrefabLibrary& library, std::vector<std::string>& errors)
        : world_(world), library_(library), errors_(errors) {}

    // What an entry needs to know about the file it stands in. It is passed by value down the
    // tree, so a change made for a prefab holds for that subtree only.
    struct Context {
        std::string file;
        // Holds the JSON in memory while raw pointers into it, in the queued fields and in
        // ObjectSource, are in use.
        std::shared_ptr<const nlohmann::json> document;
        GameObject* fileRoot = nullptr;                         // prefab instance root, or null in a scene
        bool startsPrefab = false;                              // the next object built is a prefab's root
        const std::vector<std::unique_ptr<GameObject>>* sceneRoots = nullptr;  // roots being built
        // For errors inside a prefab: where it was included, innermost first ("" in the scene itself).
        std::string includedBy;
    };

    /// Copying: paths that reach into `original` are mapped into `copy`.
    void SetCopy(const GameObject* original, GameObject* copy) {
        copyOf_ = original;
        copyRoot_ = copy;
    }

    std::unique_ptr<GameObject> BuildObject(const nlohmann::json& entry, Context ctx, const std::string& pointer,
                                            int depth = 0);
    // Second pass: call it once, after every BuildObject call of the load. The queue is not
    // emptied, so another call would read all values again.
    void ReadPendingFields();
    bool Failed() const { return !errors_.empty(); }

    // FieldReader
    GameObject* ResolveObject(std::string_view path) override;
    std::shared_ptr<const PrefabAsset> LoadPrefab(std::string_view path) override;
    void Error(const std::string& message) override {
        // The place comes from current_ and from what was pushed on the reader, so current_ has to
        // be set before a codec runs. ErrorAt takes both as arguments and needs neither.
        errors_.push_back(current_.file + ": " + Place() + ": " + message + current_.includedBy);
    }
    TypeRegistry& Types() override { return TypeRegistry::Global(); }
    std::filesystem::path Folder(FileArea area) override {
        return area == FileArea::Data ? world_.Scenes().DataRoot() : library_.ContentRoot();
    }

    static void AttachChild(GameObject& parent, std::unique_ptr<GameObject> child) {
        parent.AddChild(std::move(child));
    }

private:
    // A component's field values, put off until all objects exist. The context is stored along
    // with them because the builder has moved on to other files by the time they are read.
    struct Pending {
        Component* component;
        const nlohmann::json* fields;
        Context ctx;
        std::string pointer;
    };

    void ErrorAt(const Context& ctx, const std::string& pointer, const std::string& message) {
        errors_.push_back(ctx.file + ": " + (pointer.empty() ? "/" : pointer) + ": " + message + ctx.includedBy);
    }
    void ApplyProperties(GameObject& object, const nlohmann::json& entry, const Context& ctx, const std::string& pointer);
    void AddComponents(GameObject& object, const nlohmann::json& list, const Context& ctx, const std::string& pointer);
    void ApplyOverrides(GameObject& instance, const nlohmann::json& list, const Context& ctx, const std::string& pointer);
    GameObject* ResolveIn(std::string_view path, const Context& ctx, GameObject* self);

    World& world_;
    PrefabLibrary& library_;
    std::vector<std::string>& errors_;
    std::vector<Pending> pending_;
    // Context of the entry whose values are being read; Error and ResolveObject depend on it.
    Context current_;
    // Object that owns the component being read, the starting point of "./" and "../" paths; null
    // outside the second pass.
    GameObject* currentSelf_ = nullptr;
    // Both stay null except while copying, where ResolveObject uses them to redirect paths.
    const GameObject* copyOf_ = nullptr;
    GameObject* copyRoot_ = nullptr;
    std::vector<std::string> prefabChain_;  // prefabs being built, outermost first
    std::vector<std::string> names_;        // names of the objects being built, from the scene root
    size_t built_ = 0;                      // objects made so far, against the load's limit
    bool tooMany_ = false;
};

namespace {
const std::set<std::string> kObjectKeys{"name",     "tag",   "layer",      "active",    "position", "rotation",
                                        "scale",    "prefab", "overrides", "components", "children", "comment"};

std::string Join(const std::string& pointer, const std::string& key) { return pointer + "/" + key; }
}  // namespace

std::unique_ptr<GameObject> SceneBuilder::BuildObject(const nlohmann::json& entry, Context ctx,
                                                      const std::string& pointer, int depth) {
    if (!entry.is_object()) {
        ErrorAt(ctx, pointer, "an object entry must be a JSON object");
        return nullptr;
    }
    if (depth > 64) {
        ErrorAt(ctx, pointer, "objects nested more than 64 deep (a prefab that contains itself?)");
        return nullptr;
    }
    // The limit has been reported once already; the remaining entries return without adding an
    // error each.
    if (tooMany_) return nullptr;
    // An entry with a "prefab" counts twice, once for itself and once for the prefab's root, since
    // both come through here. A load that reaches exactly the limit still passes.
    if (++built_ > world_.Scenes().MaxObjectsPerLoad()) {
        // Prefabs that each hold two of the next double at every step: a few small files would ask for
        // millions of objects. One error, then nothing more is built.
        tooMany_ = true;
        std::string chain;
        for (auto& p : prefabChain_) chain += (chain.empty() ? "" : " -> ") + p;
        ErrorAt(ctx, pointer,
                "the load would build more than " + std::to_string(world_.Scenes().MaxObjectsPerLoad()) +
                    " objects" + (chain.empty() ? "" : " (prefab chain: " + chain + ")") + "; nothing is built");
        return nullptr;
    }
    // An unknown key is an error, but building goes on so that one load can report several
    // mistakes; the caller discards the result in the end.
    for (auto& [key, value] : entry.items()) {
        if (!kObjectKeys.count(key)) {
            std::string hint = NearestName(key, {kObjectKeys.begin(), kObjectKeys.end()});
            ErrorAt(ctx, Join(pointer, key), "unknown key '" + key + "'" + (hint.empty() ? "" : " (did you mean '" + hint + "'?)"));
        }
    }

    // A prefab's root is the instance being built: its name is already on the stack.
    const bool ownName = !ctx.startsPrefab;
    // The names serve the object path in error messages only. "Object" is also the name a new
    // GameObject is given below.
    if (ownName) {
        const auto name = entry.find("name");
        names_.push_back(name != entry.end() && name->is_string() ? name->get<std::string>() : std::string("Object"));
    }
    // Takes the name off again on every way out of this method, early returns included, so that
    // names_ matches the chain of objects under construction.
    struct PopName {
        std::vector<std::string>& names;
        bool own;
        ~PopName() {
            if (own) names.pop_back();
        }
    } popName{names_, ownName};

    std::unique_ptr<GameObject> object;
    if (entry.contains("prefab")) {
        const nlohmann::json& ref = entry["prefab"];
        std::string error;
        std::shared_ptr<const PrefabAsset> asset;
        if (!ref.is_string()) {
            ErrorAt(ctx, Join(pointer, "prefab"), "expected a prefab path");
        } else if (!(asset = library_.Load(ref.get<std::string>(), error))) {
            ErrorAt(ctx, Join(pointer, "prefab"), error);
        }
        // The cause has been reported just above. Up to the point where `object` is made a return
        // leaves no component behind; after it the method always returns the object, so component
        // pointers in the queue stay valid.
        if (!asset) return nullptr;
        // A prefab inside itself would be built until the depth limit, twice over for each repeat.
        std::string key = std::filesystem::path(asset->Path()).lexically_normal().string();
        // The key is the normalized path, so "props/../props/a.json" inside "props/a.json" is
        // recognized as the same prefab. The chain holds only prefabs still being built: using one
        // twice side by side is allowed.
        if (std::find(prefabChain_.begin(), prefabChain_.end(), key) != prefabChain_.end()) {
            std::string chain;
            for (auto& p : prefabChain_) chain += p + " -> ";
            ErrorAt(ctx, Join(pointer, "prefab"),
                    "prefab '" + asset->Path() + "' includes itself (" + chain + key + ")");
            return nullptr;
        }
        Context inner;
        inner.file = (library_.ContentRoot() / asset->Path()).string();
        // Shares ownership of the asset but points at its JSON, so the asset lives as long as
        // anything holds this document.
        inner.document = std::shared_ptr<const nlohmann::json>(asset, &asset->Object());
        inner.startsPrefab = true;
        // "/Room/Door" in a prefab names an object of the scene it is built into.
        inner.sceneRoots = ctx.sceneRoots;
        std::string path;
        for (auto& n : names_) path += (path.empty() ? "" : "/") + n;
        // The newest inclusion goes in front of the older ones, which gives the innermost-first
        // order. `pointer` is the place in the including file.
        inner.includedBy = " (in the prefab included by " + ctx.file + " at " + pointer + ", object '" + path + "')" +
                           ctx.includedBy;
        prefabChain_.push_back(key);
        // The pointer starts afresh because places are now counted within the prefab's file. The
        // chain entry is needed only during this call.
        object = BuildObject(asset->Object(), inner, "/object", depth + 1);
        prefabChain_.pop_back();
        if (!object) return nullptr;
    } else {
        object = std::make_unique<GameObject>(world_, "Object");
    }
    // Paths in a prefab start at the prefab's root: the first object built from it.
    if (ctx.startsPrefab) {
        // Set before the children are built, since they get a copy of ctx. Clearing startsPrefab
        // makes them push names of their own.
        ctx.fileRoot = object.get();
        ctx.startsPrefab = false;
    }
    // The prefab's own fields are queued by now, so the override values come later in the queue
    // and win. Children listed in this entry are not attached yet, so an override path cannot
    // reach them.
    if (entry.contains("prefab") && entry.contains("overrides"))
        ApplyOverrides(*object, entry["overrides"], ctx, Join(pointer, "overrides"));

    // For a prefab instance this replaces the source set by the inner call, so a copy starts from
    // the including entry and repeats its overrides and properties too.
    auto source = std::make_shared<ObjectSource>();
    source->file = ctx.file;
    source->pointer = pointer;
    source->document = ctx.document;
    source->entry = &entry;
    source->fileRoot.Reset(ctx.fileRoot);
    object->SetSource(source);

    // Comes after the prefab and its overrides, so a property written in this entry has the last
    // word on the instance's root.
    ApplyProperties(*object, entry, ctx, pointer);
    if (entry.contains("components")) AddComponents(*object, entry["components"], ctx, Join(pointer, "components"));
    if (entry.contains("children")) {
        const nlohmann::json& children = entry["children"];
        if (!children.is_array()) {
            ErrorAt(ctx, Join(pointer, "children"), "expected a list of objects");
        } else {
            for (size_t i = 0; i < children.size(); ++i) {
                // A child that fails is left out and its siblings are still built, so their errors
                // are reported as well.
                auto child = BuildObject(children[i], ctx, Join(pointer, "children/" + std::to_string(i)), depth + 1);
                if (child) AttachChild(*object, std::move(child));
            }
        }
    }
    return object;
}

void SceneBuilder::ApplyProperties(GameObject& object, const nlohmann::json& entry, const Context& ctx,
                                   const std::string& pointer) {
    // The vector and rotation codecs below report through Error, which reads current_; building a
    // nested prefab has left another file's context there.
    current_ = ctx;
    // The codecs name the place of their errors through FieldReader's place.
    auto place = [&](const char* key) { Push(pointer.substr(1) + "/" + key); };
    if (entry.contains("name")) {
        if (entry["name"].is_string()) {
            object.SetName(entry["name"].get<std::string>());
        } else {
            ErrorAt(ctx, Join(pointer, "name"), "expected a text");
        }
    }
    if (entry.contains("tag")) {
        if (entry["tag"].is_string()) {
            object.SetTag(entry["tag"].get<std::string>());
        } else {
            ErrorAt(ctx, Join(pointer, "tag"), "expected a text");
        }
    }
    if (entry.contains("layer")) {
        const auto& l = entry["layer"];
        // The tests run from left to right: without the fit check 4294967296 would wrap to 0 in
        // get<int> and pass as a layer.
        if (!l.is_number_integer() || !detail::WholeNumberFits<int>(l) || l.get<int>() < 0 ||
            l.get<int>() > 31) {
            ErrorAt(ctx, Join(pointer, "layer"), "expected a layer number 0..31, found " + detail::Shown(l));
        } else {
            object.SetLayer(l.get<int>());
        }
    }
    if (entry.contains("active")) {
        if (entry["active"].is_boolean()) {
            // Only the flag is stored; activation follows when the finished tree is handed to the
            // world.
            object.activeSelf_ = entry["active"].get<bool>();
        } else {
            ErrorAt(ctx, Join(pointer, "active"), "expected true or false");
        }
    }
    Transform& t = object.GetTransform();
    if (entry.contains("position")) {
        // Starts from the present value, which for a prefab instance is the one the prefab gave
        // it.
        Vec3 p = t.LocalPosition();
        place("position");
        FieldCodec<Vec3>::Read(p, entry["position"], *this);
        Pop();
        t.SetLocalPosition(p);
    }
    if (entry.contains("rotation")) {
        Quat q = t.LocalRotation();
        place("rotation");
        FieldCodec<Quat>::Read(q, entry["rotation"], *this);
        Pop();
        t.SetLocalRotation(q);
    }
    if (entry.contains("scale")) {
        const auto& s = entry["scale"];
        if (s.is_number()) {
            t.SetLocalScale(Vec3(s.get<float>()));
        } else {
            Vec3 v = t.LocalScale();
            place("scale");
            FieldCodec<Vec3>::Read(v, s, *this);
            Pop();
            t.SetLocalScale(v);
        }
    }
}

void SceneBuilder::AddComponents(GameObject& object, const nlohmann::json& list, const Context& ctx,
                                 const std::string& pointer) {
    if (!list.is_array()) {
        ErrorAt(ctx, pointer, "expected a list of components");
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        std::string here = Join(pointer, std::to_string(i));
        const nlohmann::json& entry = list[i];
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
            ErrorAt(ctx, here, "a component needs a \"type\"");
            continue;
        }
        for (auto& [key, value] : entry.items()) {
            if (key != "type" && key != "enabled" && key != "fields" && key != "comment")
                ErrorAt(ctx, Join(here, key), "unknown key '" + key + "' (type, enabled, fields)");
        }
        std::string typeName = entry["type"].get<std::string>();
        const TypeInfo* type = Types().Find(typeName);
        // The registry also holds types marked isObject; they cannot be attached as components and
        // are treated as unknown names.
        if (!type || type->isObject) {
            std::string hint = NearestName(typeName, Types().Names());
            ErrorAt(ctx, Join(here, "type"),
                    "unknown component type '" + typeName + "'" + (hint.empty() ? "" : " (did you mean '" + hint + "'?)"));
            continue;
        }
        Component* c = object.AddComponent(*type);
        if (!c) {
            ErrorAt(ctx, Join(here, "type"), "component type '" + typeName + "' cannot be made from a file");
            continue;
        }
        if (entry.contains("enabled")) {
            if (entry["enabled"].is_boolean()) {
                c->enabled_ = entry["enabled"].get<bool>();
            } else {
                ErrorAt(ctx, Join(here, "enabled"), "expected true or false");
            }
        }
        if (entry.contains("fields")) {
            if (!entry["fields"].is_object()) {
                ErrorAt(ctx, Join(here, "fields"), "expected an object of field values");
            } else {
                // The address points into the document itself, not into a copy, so the document
                // must outlive the second pass.
                pending_.push_back(Pending{c, &entry["fields"], ctx, Join(here, "fields")});
            }
        }
    }
}

void SceneBuilder::ApplyOverrides(GameObject& instance, const nlohmann::json& list, const Context& ctx,
                                  const std::string& pointer) {
    if (!list.is_array()) {
        ErrorAt(ctx, pointer, "expected a list of overrides");
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        std::string here = Join(pointer, std::to_string(i));
        const nlohmann::json& o = list[i];
        if (!o.is_object()) {
            ErrorAt(ctx, here, "an override is an object with \"path\"");
            continue;
        }
        // A missing or non-text path becomes empty, which means the root of the instance.
        std::string path = o.contains("path") && o["path"].is_string() ? o["path"].get<std::string>() : "";
        GameObject* target = path.empty() ? &instance : instance.Find(path);
        if (!target) {
            ErrorAt(ctx, Join(here, "path"), "the prefab has no object '" + path + "'");
            continue;
        }
        if (o.contains("active")) {
            if (o["active"].is_boolean()) {
                target->activeSelf_ = o["active"].get<bool>();
            } else {
                ErrorAt(ctx, Join(here, "active"), "expected true or false");
            }
        }
        if (o.contains("fields")) {
            std::string typeName = o.contains("component") && o["component"].is_string() ? o["component"].get<std::string>() : "";
            const TypeInfo* type = Types().Find(typeName);
            Component* c = type ? target->GetComponent(*type) : nullptr;
            if (!c) {
                ErrorAt(ctx, Join(here, "component"), "object '" + path + "' of the prefab has no component '" + typeName + "'");
                continue;
            }
            // Queued with the context of the file that wrote the override: a path such as "Door"
            // in the value is looked up there, not inside the prefab. "./" and "../" still start
            // at the object that owns the component.
            pending_.push_back(Pending{c, &o["fields"], ctx, Join(here, "fields")});
        }
    }
}

// Reads in queue order, so for a field given twice the later value is read last. The codecs call
// back into ResolveObject and LoadPrefab, which use the context set here for each entry.
void SceneBuilder::ReadPendingFields() {
    for (size_t i = 0; i < pending_.size(); ++i) {
        Pending p = pending_[i];
        current_ = p.ctx;
        currentSelf_ = &p.component->Object();
        const TypeInfo& type = p.component->Type();
        if (!p.fields->is_object()) continue;
        for (auto& [name, value] : p.fields->items()) {
            const FieldInfo* field = type.FindField(name);
            if (!field) {
                std::vector<std::string> names;
                // Fields of the base types count as candidates for the hint too.
                for (const TypeInfo* t = &type; t; t = t->base)
                    for (auto& f : t->fields) names.push_back(f.name);
                std::string hint = NearestName(name, names);
                ErrorAt(p.ctx, Join(p.pointer, name),
                        type.name + " has no field '" + name + "'" + (hint.empty() ? "" : " (did you mean '" + hint + "'?)"));
                continue;
            }
            Push(p.pointer.substr(1) + "/" + name);
            field->read(*p.component, value, *this);
            Pop();
        }
    }
    currentSelf_ = nullptr;
}

// The form of the path decides where the search starts: at `self` for ".", "./" and "../", at the
// scene roots and then the world for "/", otherwise at the root of the current file. Returns null
// when nothing matches; reporting that is left to the caller.
GameObject* SceneBuilder::ResolveIn(std::string_view path, const Context& ctx, GameObject* self) {
    auto findAmongRoots = [&](std::string_view p) -> GameObject* {
        if (!ctx.sceneRoots) return nullptr;
        size_t slash = p.find('/');
        std::string_view first = p.substr(0, slash);
        for (auto& root : *ctx.sceneRoots) {
            // Several roots may share a name; if the rest of the path is not found under one, the
            // search goes on with the next.
            if (root->Name() != first) continue;
            if (slash == std::string_view::npos) return root.get();
            if (GameObject* found = root->Find(p.substr(slash + 1))) return found;
        }
        return nullptr;
    };
    if (path == ".") return self;
    if (path.starts_with("./")) return self ? self->Find(path.substr(2)) : nullptr;
    if (path.starts_with("../")) {
        GameObject* base = self;
        // Each "../" goes up one parent: "../../Lamp" starts at the grandparent and looks for
        // "Lamp" there. Going above a root leaves `base` null, and the path fails.
        while (path.starts_with("../")) {
            base = base ? base->Parent() : nullptr;
            path.remove_prefix(3);
        }
        return base ? (path.empty() ? base : base->Find(path)) : nullptr;
    }
    if (path.starts_with("/")) {
        path.remove_prefix(1);
        // Roots still being built are not in the world yet and come first, so a scene finds its
        // own object before one of the same name that is already loaded.
        if (GameObject* found = findAmongRoots(path)) return found;
        return world_.Find(path);
    }
    // Inside a prefab the search ends here: a plain path never leaves the prefab, only one with a
    // leading "/" does.
    if (ctx.fileRoot) return path.empty() ? ctx.fileRoot : ctx.fileRoot->Find(path);
    if (GameObject* found = findAmongRoots(path)) return found;
    // While a scene is built a plain path must match one of its own roots. The world is searched
    // only when no list of roots is given, as in a copy.
    if (!ctx.sceneRoots) return world_.Find(path);
    return nullptr;
}

GameObject* SceneBuilder::ResolveObject(std::string_view path) {
    GameObject* found = nullptr;
    if (copyOf_ && !path.starts_with(".")) {
        // Copying: resolve as the original did, then map objects of the original tree into the copy.
        found = ResolveIn(path, current_, nullptr);
        // An object outside the original's tree is kept as it is, so the copy refers to the same
        // one as the original.
        if (found && (found == copyOf_ || found->IsChildOf(copyOf_))) {
            std::string relative;
            // Collects the names upwards from the found object. For a Key in the Drawer of the
            // original this gives "Key", then "Drawer/Key", which is looked up below the copy's
            // root. An empty result means the original itself.
            for (const GameObject* o = found; o != copyOf_; o = o->Parent())
                relative = o->Name() + (relative.empty() ? "" : "/" + relative);
            found = relative.empty() ? copyRoot_ : copyRoot_->Find(relative);
        }
    } else {
        found = ResolveIn(path, current_, currentSelf_);
    }
    if (!found) Error("no object at path '" + std::string(path) + "'");
    return found;
}

std::shared_ptr<const PrefabAsset> SceneBuilder::LoadPrefab(std::string_view path) {
    std::string error;
    auto asset = library_.Load(std::string(path), error);
    if (!asset) Error(error);
    return asset;
}

void FieldCodec<PrefabRef>::Read(PrefabRef& v, const nlohmann::json& j, FieldReader& r) {
    if (j.is_null()) {
        v.asset.reset();
        return;
    }
    detail::ExpectType(j, j.is_string(), "a prefab path", r);
    // A value of the wrong type leaves `v` as it was, while a prefab that fails to load sets it to
    // null.
    if (j.is_string()) v.asset = r.LoadPrefab(j.get<std::string>());
}

// ---------------------------------------------------------------- entry points

std::vector<std::unique_ptr<GameObject>> BuildScene(World& world, const SceneDocument& doc, PrefabLibrary& library,
                                                    std::vector<std::string>& errors) {
    std::vector<std::unique_ptr<GameObject>> roots;
    SceneBuilder builder(world, library, errors);
    SceneBuilder::Context ctx;
    ctx.file = doc.file;
    ctx.document = doc.json;
    // Points at the growing list, not at a snapshot, so it holds all roots when the paths are
    // resolved after the loop.
    ctx.sceneRoots = &roots;
    // Relies on the shape that ParseScene has checked.
    const nlohmann::json& objects = (*doc.json)["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
        auto root = builder.BuildObject(objects[i], ctx, "/objects/" + std::to_string(i));
        if (root) roots.push_back(std::move(root));
    }
    builder.ReadPendingFields();
    // All or nothing: a single error drops every root, and the caller gets an empty list.
    if (builder.Failed()) roots.clear();
    return roots;
}

// Adopts all roots before activating any, so that code run by the first activation already finds
// the other roots in the world.
void ActivateScene(World& world, std::vector<std::unique_ptr<GameObject>> roots) {
    std::vector<GameObject*> raw;
    for (auto& root : roots) {
        raw.push_back(root.get());
        world.AdoptRoot(std::move(root));
    }
    world.ActivateRoots(raw);
}

namespace {
GameObject* Place(World& world, std::unique_ptr<GameObject> root, GameObject* parent) {
    // Taken before the move, after which `root` is empty; the tree then belongs to the parent or
    // the world.
    GameObject* raw = root.get();
    if (parent) {
        SceneBuilder::AttachChild(*parent, std::move(root));
    } else {
        world.AdoptRoot(std::move(root));
    }
    world.Activate(*raw);
    return raw;
}

void LogErrors(const std::string& what, const std::vector<std::string>& errors) {
    Log::Error(what + " failed:");
    for (auto& e : errors) Log::Error("  " + e);
}
}  // namespace

// Returns the activated instance, which the parent or the world owns, or null after logging the
// errors. With no list of roots in the context, paths with a leading "/" are looked up in the
// world.
GameObject* BuildPrefab(World& world, const PrefabAsset& prefab, GameObject* parent) {
    std::vector<std::string> errors;
    SceneBuilder builder(world, world.Scenes().Prefabs(), errors);
    SceneBuilder::Context ctx;
    ctx.file = (world.Scenes().Prefabs().ContentRoot() / prefab.Path()).string();
    // The instance's description lives in the asset: keep it alive for copies of the instance, even
    // after the library's cache lets go of it.
    if (auto owner = prefab.weak_from_this().lock()) ctx.document = std::shared_ptr<const nlohmann::json>(owner, &owner->Object());
    ctx.startsPrefab = true;
    auto root = builder.BuildObject(prefab.Object(), ctx, "/object");
    builder.ReadPendingFields();
    if (!root || builder.Failed()) {
        LogErrors("instantiating prefab '" + prefab.Path() + "'", errors);
        // The unfinished tree is destroyed here with `root`; it has not been attached or
        // activated.
        return nullptr;
    }
    return Place(world, std::move(root), parent);
}

// Builds the copy anew from the JSON entry the original came from, rather than from its live
// components. Field values and children are therefore those of the description, not changes made
// since.
GameObject* CopyObject(World& world, const GameObject& original, GameObject* parent) {
    const auto& source = original.Source();
    if (!source || !source->entry) {
        Log::Error("Instantiate: '" + original.Name() + "' was made in code and has no description to copy");
        return nullptr;
    }
    std::vector<std::string> errors;
    SceneBuilder builder(world, world.Scenes().Prefabs(), errors);
    SceneBuilder::Context ctx;
    ctx.file = source->file;
    ctx.document = source->document;
    // The live root of the original's file, so plain paths first resolve in the original's tree
    // and are then mapped into the copy.
    ctx.fileRoot = source->fileRoot.Get();
    auto root = builder.BuildObject(*source->entry, ctx, source->pointer);
    if (root) {
        // Has to come before the second pass, which is where object paths are resolved.
        builder.SetCopy(&original, root.get());
        builder.ReadPendingFields();
    }
    if (!root || builder.Failed()) {
        LogErrors("copying '" + ObjectPath(&original) + "'", errors);
        return nullptr;
    }
    // Name, active flag and local transform are taken from the original as it is now, over the
    // values in the description, and before the copy is activated.
    root->SetName(original.Name());
    root->SetActive(original.ActiveSelf());
    Transform& t = root->GetTransform();
    t.SetLocalPosition(original.GetTransform().LocalPosition());
    t.SetLocalRotation(original.GetTransform().LocalRotation());
    t.SetLocalScale(original.GetTransform().LocalScale());
    return Place(world, std::move(root), parent);
}

}  // namespace tiptoe
