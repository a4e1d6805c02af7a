/*
 * Keeps the configuration as one flat table from dotted path to JSON value. Load flattens the
 * shipped file into it and then the override, so the later file wins key by key. Text, Number and
 * Flag share one path: Find looks the key up, and a value of the wrong kind goes to WarnWrongKind
 * before the fallback is returned.
 */
#include "engine/platform/GameConfig.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace tiptoe {

namespace {

// The transparent std::less<> lets a string_view be looked up without building a string. `warned`
// is part of the table, so Load and Reset also let each warning appear again.
struct Table {
    std::map<std::string, nlohmann::json, std::less<>> values;
    std::set<std::string, std::less<>> warned;
};

Table& GetTable() {
    static Table table;
    return table;
}

/// Stores every leaf of `node` under its dotted path.
void Flatten(const nlohmann::json& node, const std::string& prefix, Table& table) {
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            Flatten(it.value(), prefix.empty() ? it.key() : prefix + "." + it.key(), table);
        }
        return;
    }
    // Arrays are leaves and are stored whole, so an override replaces the entire array. {"ads":
    // {"delay": 2}} is stored as "ads.delay" = 2; an empty object stores nothing.
    if (!prefix.empty()) table.values[prefix] = node;
}

bool ReadFile(const std::filesystem::path& file, Table& table, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "the configuration file " + file.string() + " cannot be opened";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The `false` turns exceptions off: malformed text gives a discarded value, tested below.
    // Nothing reaches the table unless the whole file parsed.
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "the configuration file " + file.string() + " is not a JSON object";
        return false;
    }
    Flatten(doc, "", table);
    return true;
}

// A stored null reads as missing, so an override can set a shipped key to null to bring back the
// caller's fallback.
const nlohmann::json* Find(std::string_view key) {
    auto& values = GetTable().values;
    auto it = values.find(key);
    return it == values.end() || it->second.is_null() ? nullptr : &it->second;
}

void WarnWrongKind(std::string_view key, const char* wanted) {
    Table& table = GetTable();
    if (table.warned.insert(std::string(key)).second) {
        Log::Warning("configuration key " + std::string(key) + " should be " + wanted + "; using its default");
    }
}

}  // namespace

bool GameConfig::Load(const std::filesystem::path& shipped, const std::filesystem::path& override,
                    std::string& error) {
    Table& table = GetTable();
    table = Table{};
    bool ok = ReadFile(shipped, table, error);
    std::error_code ec;
    // Having no override file is normal and no error. One that exists but fails is reported after
    // any fault of the shipped file, joined by "; ".
    if (!override.empty() && std::filesystem::is_regular_file(override, ec)) {
        std::string overrideError;
        if (!ReadFile(override, table, overrideError)) {
            error = error.empty() ? overrideError : error + "; " + overrideError;
            ok = false;
        }
    }
    return ok;
}

void GameConfig::Reset() { GetTable() = Table{}; }

std::string GameConfig::Text(std::string_view key, std::string_view fallback) {
    const nlohmann::json* v = Find(key);
    if (!v) return std::string(fallback);
    if (!v->is_string()) {
        WarnWrongKind(key, "a text");
        return std::string(fallback);
    }
    return v->get<std::string>();
}

double GameConfig::Number(std::string_view key, double fallback) {
    const nlohmann::json* v = Find(key);
    if (!v) return fallback;
    if (!v->is_number()) {
        WarnWrongKind(key, "a number");
        return fallback;
    }
    return v->get<double>();
}

bool GameConfig::Flag(std::string_view key, bool fallback) {
    const nlohmann::json* v = Find(key);
    if (!v) return fallback;
    if (!v->is_boolean()) {
        WarnWrongKind(key, "true or false");
        return fallback;
    }
    return v->get<bool>();
}

void GameConfig::Set(std::string_view key, const nlohmann::json& value) {
    // The value is stored under the key as given, without flattening: an object set here is not
    // reachable through dotted paths to its members.
    GetTable().values[std::string(key)] = value;
}

}  // namespace tiptoe
