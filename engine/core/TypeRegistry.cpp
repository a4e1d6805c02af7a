/*
 * Keeps the process-wide table from names to component types, and words the object paths and load
 * errors that refer to them. One list owns the entries, while a map by name and a map by C++ type
 * point into it; Emplace and Rename keep these in step for the header's Register and Get. Lookups
 * of fields, operations and ancestry start at the derived type and climb the base links.
 */
#include "engine/core/TypeRegistry.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace tiptoe {

const char* ArgKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "no argument";
        case ArgKind::Bool: return "a bool";
        case ArgKind::Int: return "an int";
        case ArgKind::Float: return "a float";
        case ArgKind::String: return "a text";
        case ArgKind::Object: return "an object";
        case ArgKind::Component: return "a component";
    }
    return "?";
}

std::string Arg::ToString() const {
    switch (Kind()) {
        case ArgKind::None: return "";
        case ArgKind::Bool: return AsBool() ? "true" : "false";
        case ArgKind::Int: return std::to_string(AsInt());
        // The JSON writer keeps small values that std::to_string would round away after six
        // decimals; NaN and infinity come out as null.
        case ArgKind::Float: return nlohmann::json(AsFloat()).dump();
        case ArgKind::String: return AsString();
        case ArgKind::Object: return AsObject() ? ObjectPath(AsObject()) : "null";
        case ArgKind::Component:
            return AsComponent() ? ObjectPath(&AsComponent()->Object()) + ":" + AsComponent()->Type().name : "null";
    }
    return "";
}

// The type's own fields are searched before its base's, so a field declared again under the same
// name hides the inherited one.
const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        for (auto& f : t->fields) {
            if (f.name == field) return &f;
        }
    }
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view operation) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        for (auto& o : t->operations) {
            if (o.name == operation) return &o;
        }
    }
    return nullptr;
}

// Comparing addresses is enough because each registered C++ type has a single entry.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        if (t == &other) return true;
    }
    return false;
}

TypeRegistry& TypeRegistry::Global() {
    static TypeRegistry registry;
    return registry;
}

// The pseudo-type is built by hand and stays out of byType_, having no component class. Its
// operations cast self straight to GameObject, so a caller must look at isObject before choosing
// which pointer to pass.
TypeRegistry::TypeRegistry() {
    auto info = std::make_unique<TypeInfo>();
    info->name = "GameObject";
    info->isObject = true;
    auto self = [](void* p) { return static_cast<GameObject*>(p); };
    info->operations.push_back({"SetActive", ArgKind::Bool, nullptr,
                                [self](void* p, const Arg& a) { self(p)->SetActive(a.AsBool()); }});
    info->operations.push_back({"SendMessage", ArgKind::String, nullptr,
                                [self](void* p, const Arg& a) { self(p)->SendMessage(a.AsString()); }});
    info->operations.push_back({"BroadcastMessage", ArgKind::String, nullptr,
                                [self](void* p, const Arg& a) { self(p)->BroadcastMessage(a.AsString()); }});
    info->operations.push_back({"Destroy", ArgKind::None, nullptr,
                                [self](void* p, const Arg&) { self(p)->GetWorld().Destroy(self(p)); }});
    objectType_ = info.get();
    byName_[info->name] = info.get();
    types_.push_back(std::move(info));
}

// Each entry has its own heap allocation, so the maps, base links and references handed out stay
// valid while types_ grows.
TypeInfo& TypeRegistry::Emplace(const std::string& name, std::type_index type) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = type;
    TypeInfo& ref = *info;
    byName_[name] = &ref;
    byType_[type] = &ref;
    types_.push_back(std::move(info));
    return ref;
}

void TypeRegistry::Rename(TypeInfo& info, const std::string& name) {
    // The old key is read from info.name, so it must be erased before the name is overwritten.
    byName_.erase(info.name);
    info.name = name;
    info.named = true;
    byName_[name] = &info;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> names;
    for (auto& t : types_) names.push_back(t->name);
    return names;
}

namespace {
// Levenshtein distance ignoring case, in one row instead of a full table: "dor" against "Door"
// gives 1, for the missing letter.
size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Saved before row[j] is overwritten: it is the diagonal of the next column.
            size_t up = row[j];
            bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}
}  // namespace

std::string NearestName(std::string_view name, const std::vector<std::string>& candidates) {
    // Nobody mistypes a name this long; an edit distance over it would only cost time and memory.
    if (name.size() > 200) return "";
    std::string best;
    // The comparison below is strict, so the largest distance accepted is 2 or a third of the
    // length: 2 for a 4-letter name, 4 for a 12-letter one. On a tie the earlier candidate stays.
    size_t bestDistance = std::max<size_t>(2, name.size() / 3) + 1;
    for (auto& c : candidates) {
        size_t d = EditDistance(name, c);
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best;
}

// ---------------------------------------------------------------- field reading helpers

std::string FieldReader::Place() const {
    std::string out;
    // Parts "a" and "b" give "/a/b".
    for (auto& s : place_) out += "/" + s;
    return out.empty() ? "/" : out;
}

bool FieldReader::CheckFilePath(std::string_view path, FileArea area) {
    if (path.empty()) return true;
    std::string error;
    std::filesystem::path folder = Folder(area);
    // With no folder to resolve against, only the form of the path can be checked.
    if (folder.empty()) {
        error = CheckPathForm(path, area);
    } else {
        ResolveInside(folder, path, area, error);
    }
    if (!error.empty()) Error(error);
    return error.empty();
}

Component* FieldReader::ResolveComponent(std::string_view path, const TypeInfo& type) {
    GameObject* object = ResolveObject(path);
    if (!object) return nullptr;
    Component* c = object->GetComponent(type);
    if (!c) Error("object '" + std::string(path) + "' has no " + type.name + " component");
    return c;
}

// Climbs to the root, putting each parent in front: "House/Room/Door".
std::string ObjectPath(const GameObject* object) {
    if (!object) return "";
    std::string path = object->Name();
    for (const GameObject* p = object->Parent(); p; p = p->Parent()) path = p->Name() + "/" + path;
    return path;
}

namespace detail {
// Only reports the mismatch; the caller still has to leave, as ReadComponentRef does.
void ExpectType(const nlohmann::json& j, bool ok, const char* expected, FieldReader& r) {
    if (!ok) r.Error(std::string("expected ") + expected + ", found " + Shown(j));
}

std::string Shown(const nlohmann::json& j) {
    // Invalid UTF-8 is replaced, since the default handler would throw while an error message is
    // being built.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json WriteComponentRef(const Component* c) {
    // Becomes JSON null, which ReadComponentRef turns back into a null pointer.
    if (!c) return nullptr;
    return ObjectPath(&c->Object()) + ":" + c->Type().name;
}
}  // namespace detail

}  // namespace tiptoe
