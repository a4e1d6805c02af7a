#pragma once
// Reads the members of a plain record (a JSON object in a scene file) with the field codecs, and
// reports unknown or misspelt member names at their place in the file.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/FieldCodec.h"
#include "engine/core/TypeRegistry.h"

namespace tiptoe {

class RecordReader {
public:
    RecordReader(const nlohmann::json& j, FieldReader& r, const char* recordName)
        : json_(j), reader_(r), name_(recordName) {}

    /// Reads member `key` into `value` when present.
    template <class V>
    RecordReader& Member(const char* key, V& value) {
        known_.push_back(key);
        if (json_.is_object() && json_.contains(key)) {
            reader_.Push(key);
            FieldCodec<V>::Read(value, json_[key], reader_);
            reader_.Pop();
        }
        return *this;
    }

    /// Reports a record that is no object and members that were not asked for; call last.
    void Finish() {
        if (!json_.is_object()) {
            reader_.Error(std::string("expected a ") + name_ + " record (a JSON object), found " +
                          json_.dump());
            return;
        }
        for (auto& [key, value] : json_.items()) {
            bool ok = false;
            for (const auto& k : known_) ok = ok || k == key;
            if (ok) continue;
            std::string hint = NearestName(key, known_);
            reader_.Error(name_ + std::string(" has no member '") + key + "'" +
                          (hint.empty() ? "" : " (did you mean '" + hint + "'?)"));
        }
    }

private:
    const nlohmann::json& json_;
    FieldReader& reader_;
    const char* name_;
    std::vector<std::string> known_;
};

}  // namespace tiptoe
