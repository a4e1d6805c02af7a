/*
 * Reads a message description from JSON and later sends it to an animator's object. Reading is
 * strict: an unknown member, a wrong kind or an out-of-range number stops it with an error text.
 * Delivery picks the one value field that the type names and ignores the others, so an item may
 * carry values that its type does not use.
 */
#include "game/world/MesssageItem.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace tiptoe {

namespace {
// Indexes the name table by the enum's value, so the table must keep the enum's order and have an
// entry for each value.
const char* Name(TypeMessage t) { return EnumNames<TypeMessage>::names[static_cast<size_t>(t)]; }
}  // namespace

void MesssageItem::DeliverMessage(Animator& anim, bool debug) const {
    Log::Info(std::string("TypeMessage: ") + Name(typeM));
    // Stays without a value for Void; each other type fills it from its own field.
    Arg arg;
    switch (typeM) {
        case TypeMessage::Void:
            break;
        case TypeMessage::Bool:
            arg = Arg(boolValue);
            break;
        case TypeMessage::Int:
            arg = Arg(static_cast<int>(intValue));
            break;
        case TypeMessage::Float:
            arg = Arg(floatValue);
            break;
        case TypeMessage::String:
            arg = Arg(stringValue);
            break;
    }
    anim.Object().SendMessage(message, arg);
    // The type is logged on every delivery; this flag adds a second line with the message name and
    // the world's time.
    if (debug) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3f", anim.GetWorld().GetTime().TimeSinceStart());
        Log::Info("<b>[Send Msg: " + message + "->] [" + Name(typeM) + "]</b> T:" + seconds);
    }
}

// Members absent from the JSON keep the value that `item` already had. On failure the members read
// before the bad one stay changed, so a caller should discard the item.
bool MesssageItem::Read(const nlohmann::json& j, MesssageItem& item, std::string& error) {
    if (!j.is_object()) {
        error = "a message is a JSON object, found " + j.dump();
        return false;
    }
    // Each member's kind is checked before it is read: the web build cannot catch the library's throw.
    auto wrongKind = [&](const std::string& key, const char* wanted) {
        error = "a message's " + key + " is not " + wanted + " in " + j.dump();
        return false;
    };
    for (auto& [key, value] : j.items()) {
        if (key == "message" || key == "stringValue") {
            if (!value.is_string()) return wrongKind(key, "a text");
            (key == "message" ? item.message : item.stringValue) = value.get<std::string>();
        } else if (key == "typeM") {
            std::string name = value.is_string() ? value.get<std::string>() : "";
            // The type may be given by name or by number: "Float" and 3 both give index 3.
            // Anything else leaves -1, as does a number outside 0 to 999; that bound keeps the
            // narrowing to int exact, where 4294967297 could otherwise turn into 1. A number such
            // as 7 passes here but fails the table-size test below.
            int index = value.is_number_integer() && value.get<int64_t>() >= 0 && value.get<int64_t>() < 1000
                            ? static_cast<int>(value.get<int64_t>())
                            : -1;
            for (size_t i = 0; i < EnumNames<TypeMessage>::names.size(); ++i) {
                if (name == EnumNames<TypeMessage>::names[i]) index = static_cast<int>(i);
            }
            if (index < 0 || index >= static_cast<int>(EnumNames<TypeMessage>::names.size())) {
                error = "typeM: unknown message type " + value.dump() + " (Void, Bool, Int, Float or String)";
                return false;
            }
            item.typeM = static_cast<TypeMessage>(index);
        } else if (key == "boolValue" || key == "sent") {
            if (!value.is_boolean()) return wrongKind(key, "true or false");
            (key == "sent" ? item.sent : item.boolValue) = value.get<bool>();
        } else if (key == "intValue") {
            // The unsigned test catches values too big for int64_t: 18446744073709551615 would
            // read as -1 there and pass both range tests.
            if (!value.is_number_integer() || value.get<int64_t>() < INT32_MIN || value.get<int64_t>() > INT32_MAX ||
                (value.is_number_unsigned() && value.get<uint64_t>() > INT32_MAX))
                return wrongKind(key, "a 32-bit whole number");
            item.intValue = static_cast<int32_t>(value.get<int64_t>());
        } else if (key == "floatValue" || key == "time") {
            // Whole numbers are accepted too, so a time of 1 reads as 1.0.
            if (!value.is_number()) return wrongKind(key, "a number");
            (key == "time" ? item.time : item.floatValue) = value.get<float>();
        } else {
            // Refusing unknown members makes a misspelt name an error instead of a silently kept
            // default.
            error = "a message has no member '" + key + "'";
            return false;
        }
    }
    return true;
}

}  // namespace tiptoe
