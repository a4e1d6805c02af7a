#pragma once
// Reads the members of a plain record (a JSON object in a scene file) with the field codecs, and
// reports unknown or misspelt member names at their place in the file.
//
// A record lists its members once, in a Members function found next to its codec:
//
//     template <RecordOf<Expression> R, class Visit>
//     void Members(R& v, Visit&& visit) {
//         visit("expressionType", v.expressionType);
//         visit("weightValue", v.weightValue);
//     }
//
// ReadRecord and WriteRecord go through that list, so a new member is one line there. The list's order
// is the order of the unknown-key hints' candidates; written objects come out with their keys sorted.
#include <concepts>
#include <functional>
#include <string>
#include <type_traits>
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

/// R is record T, changeable (for reading) or const (for writing).
template <class R, class T>
concept RecordOf = std::same_as<std::remove_const_t<R>, T>;

/// Reads every member of `record` that `Members(record, visit)` lists, then reports the rest.
template <class T>
void ReadRecord(T& record, const nlohmann::json& j, FieldReader& r, const char* recordName) {
    RecordReader reader(j, r, recordName);
    Members(record, [&reader](const char* key, auto& value) { reader.Member(key, value); });
    reader.Finish();
}

/// The record as a JSON object of its members, each written by its field codec.
template <class T>
nlohmann::json WriteRecord(const T& record) {
    nlohmann::json out = nlohmann::json::object();
    Members(record, [&out](const char* key, const auto& value) {
        out[key] = FieldCodec<std::remove_cvref_t<decltype(value)>>::Write(value);
    });
    return out;
}

}  // namespace tiptoe
