#pragma once
// One message an animator state sends to the components of its animator's object: an operation name
// with no argument or one bool, int, float or text, and for timed messages the state time to send it at.
#include <array>
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/FieldCodec.h"

namespace tiptoe {

class Animator;

enum class TypeMessage : int32_t { Void = 0, Bool = 1, Int = 2, Float = 3, String = 4 };
template <>
struct EnumNames<TypeMessage> {
    static constexpr std::array names{"Void", "Bool", "Int", "Float", "String"};
};

struct MesssageItem {
    /// Name of the operation to call.
    std::string message;
    TypeMessage typeM = TypeMessage::Void;
    bool boolValue = false;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    /// Normalised state time at which a timed message is sent.
    float time = 0.0f;
    /// A timed message has been sent during the current visit of the state.
    bool sent = false;

    /// Calls `message` on every component of the animator's object (a missing receiver is no error).
    void DeliverMessage(Animator& anim, bool debug) const;
    /// Reads one item; false with `error` naming the member when it does not fit.
    static bool Read(const nlohmann::json& j, MesssageItem& item, std::string& error);
};

}  // namespace tiptoe
