/*
 * Reads an animator state's message lists from JSON and delivers them as the state is entered,
 * updated and left. Configure fills the flags and lists; entering the state re-arms the timed
 * messages, updates send each one when its time comes, and leaving sends the exit list. The sent
 * mark on each timed message is the only thing that changes between these calls. Delivery itself
 * is left to the message item.
 */
#include "game/world/MessageBehaviour.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace tiptoe {

namespace {
const char* TrueFalse(bool b) { return b ? "True" : "False"; }

// Replaces the list with the parsed messages. On failure it holds the items before the bad one,
// and the error gains the key and the zero-based index: a fault in the second timed message reads
// "onTimeMessage/1: ...".
bool ReadList(const nlohmann::json& j, const char* key, std::vector<MesssageItem>& out, std::string& error) {
    if (!j.is_array()) {
        error = std::string(key) + ": expected a list of messages";
        return false;
    }
    out.clear();
    for (size_t i = 0; i < j.size(); ++i) {
        MesssageItem item;
        if (!MesssageItem::Read(j[i], item, error)) {
            error = std::string(key) + "/" + std::to_string(i) + ": " + error;
            return false;
        }
        out.push_back(std::move(item));
    }
    return true;
}
}  // namespace

// Applies the fields one by one and stops at the first bad one, so after a false result those
// already read keep their new values. Fields not mentioned keep their defaults.
bool MessageBehaviour::Configure(const nlohmann::json& fields, std::string& error) {
    if (!fields.is_object()) {
        error = "fields must be a JSON object";
        return false;
    }
    for (auto& [key, value] : fields.items()) {
        // Maps the key to its flag so that the five booleans share one type check; null means the
        // key is a list or unknown.
        bool* flag = key == "debug"           ? &debug
                     : key == "NormalizeTime" ? &NormalizeTime
                     : key == "onEnter"       ? &onEnter
                     : key == "onExit"        ? &onExit
                     : key == "onTime"        ? &onTime
                                              : nullptr;
        if (flag) {
            if (!value.is_boolean()) {
                error = key + ": expected true or false";
                return false;
            }
            *flag = value.get<bool>();
        } else if (key == "onEnterMessage") {
            if (!ReadList(value, "onEnterMessage", onEnterMessage, error)) return false;
        } else if (key == "onExitMessage") {
            if (!ReadList(value, "onExitMessage", onExitMessage, error)) return false;
        } else if (key == "onTimeMessage") {
            if (!ReadList(value, "onTimeMessage", onTimeMessage, error)) return false;
        } else {
            error = "MessageBehaviour has no field '" + key + "'";
            return false;
        }
    }
    return true;
}

void MessageBehaviour::OnStateEnter(Animator& animator, const AnimatorStateInfo&) {
    Log::Info(std::string(TrueFalse(onEnter)) + " " + TrueFalse(onExit) + " " + TrueFalse(onTime));
    if (onTime) {
        for (MesssageItem& item : onTimeMessage) {
            Log::Info("onEnterM.Active: " + item.message);
            // Allows each timed message to be sent again on this visit; without it, one sent on an
            // earlier visit would stay marked and be skipped.
            item.sent = false;
        }
    }
    if (onEnter) {
        for (const MesssageItem& item : onEnterMessage) {
            if (item.message.empty()) continue;
            Log::Info("onEnterM.Active: " + item.message);
            item.DeliverMessage(animator, debug);
        }
    }
}

void MessageBehaviour::OnStateUpdate(Animator& animator, const AnimatorStateInfo& state) {
    // Our animator switches states at once, so the state is never seen in a transition into itself
    // here; that case needs no test.
    for (MesssageItem& item : onTimeMessage) {
        if (item.message.empty()) continue;
        // Said every frame: only when asked for.
        if (debug) Log::Info(std::string("NormalizeTime: ") + TrueFalse(NormalizeTime));
        float t = state.normalizedTime;
        // Keeps only the fraction of the loop: 2.6 becomes 0.6, which reaches a message time of
        // 0.5. The result stays below 1, so with this flag on a time of 1 or more is not reached.
        if (NormalizeTime) t -= std::floor(t);
        // Tested with at least, not equality, because a frame rarely lands exactly on the time.
        // The mark stops later frames and later loops from sending it again.
        if (!item.sent && t >= item.time) {
            item.sent = true;
            item.DeliverMessage(animator, debug);
        }
    }
}

void MessageBehaviour::OnStateExit(Animator& animator, const AnimatorStateInfo&) {
    if (!onExit) return;
    for (const MesssageItem& item : onExitMessage) {
        if (!item.message.empty()) item.DeliverMessage(animator, debug);
    }
}

}  // namespace tiptoe
