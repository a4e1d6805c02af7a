/*
 * Parses one message from JSON and sends it to the animator's object with the single argument its
 * type selects. Read checks the member names and the type, so that DeliverMessage can rely on the
 * type being in range. The value members the type does not select are kept but ignored, so an item
 * may carry several and send one.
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
// Indexes the name table by the enum's value, so the names must stay in the enum's order and the
// type must be one of its five values.
const char* Name(TypeMessage t) { return EnumNames<TypeMessage>::names[static_cast<size_t>(t)]; }
}  // namespace

void MesssageItem::DeliverMessage(Animator& anim, bool debug) const {
    Log::Info(std::string("TypeMessage: ") + Name(typeM));
    // Left as constructed for Void; the other types replace it with their own value.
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
    if (debug) {
        char seconds[32];
        // Prints the world's time since start to three decimals, so messages can be placed in
        // order in the log.
        std::snprintf(seconds, sizeof seconds, "%.3f", anim.GetWorld().GetTime().TimeSinceStart());
        Log::Info("<b>[Send Msg: " + message + "->] [" + Name(typeM) + "]</b> T:" + seconds);
    }
}

// Overwrites just the members present in the JSON, so the others keep the values the item came
// with. On failure the item may be partly filled, and ReadList drops it.
bool MesssageItem::Read(const nlohmann::json& j, MesssageItem& item, std::string& error) {
    if (!j.is_object()) {
        error = "a message is a JSON object, found " + j.dump();
        return false;
    }
    try {
        for (auto& [key, value] : j.items()) {
            if (key == "message") {
                item.message = value.get<std::string>();
            } else if (key == "typeM") {
                std::string name = value.is_string() ? value.get<std::string>() : "";
                // Accepts the type as a name or as a number, with -1 standing for neither. "Float"
                // and 3 both give Float; an unknown name stays at -1, and 7 or 2.0 is rejected as
                // well.
                int index = value.is_number_integer() ? value.get<int>() : -1;
                for (size_t i = 0; i < EnumNames<TypeMessage>::names.size(); ++i) {
                    if (name == EnumNames<TypeMessage>::names[i]) index = static_cast<int>(i);
                }
                // The range check has to come before the cast, since the value later indexes the
                // name table.
                if (index < 0 || index >= static_cast<int>(EnumNames<TypeMessage>::names.size())) {
                    error = "typeM: unknown message type " + value.dump() + " (Void, Bool, Int, Float or String)";
                    return false;
                }
                item.typeM = static_cast<TypeMessage>(index);
            } else if (key == "boolValue") {
                item.boolValue = value.get<bool>();
            } else if (key == "intValue") {
                item.intValue = value.get<int32_t>();
            } else if (key == "floatValue") {
                item.floatValue = value.get<float>();
            } else if (key == "stringValue") {
                item.stringValue = value.get<std::string>();
            } else if (key == "time") {
                item.time = value.get<float>();
            } else if (key == "sent") {
                item.sent = value.get<bool>();
            } else {
                error = "a message has no member '" + key + "'";
                return false;
            }
        }
    } catch (const nlohmann::json::exception&) {
        error = "a message member has the wrong kind of value in " + j.dump();
        return false;
    }
    return true;
}

}  // namespace tiptoe
