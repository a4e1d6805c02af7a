#pragma once
// How each kind of field is read from a scene file and written back (for the script driver).
// Supported: bool, int, float, double, text, Vec2/3/4, Quat (Euler degrees), Color-like vectors,
// enums (a number, or a name when EnumNames<E> is given), Refs to objects and components
// (component fields that point at something are Refs), std::vector of any of these, and any type
// with its own FieldCodec specialisation (EventHook, PrefabRef, AnimationCurve...).
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ConfinedPath.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace tiptoe {

class GameObject;
class Component;
class TypeRegistry;
struct TypeInfo;
class PrefabAsset;

/// What a field reader needs from the loader: references, prefabs, and a place for errors.
class FieldReader {
public:
    virtual ~FieldReader() = default;
    /// The object at a path ("Room/Door", relative to the file's root; "/Room/Door" from the scene root),
    /// or nullptr after reporting an error.
    virtual GameObject* ResolveObject(std::string_view path) = 0;
    /// A prefab file under content/, loaded once; nullptr after reporting an error.
    virtual std::shared_ptr<const PrefabAsset> LoadPrefab(std::string_view path) = 0;
    /// Reports a load error at the current place.
    virtual void Error(const std::string& message) = 0;
    virtual TypeRegistry& Types() = 0;
    /// The folder that paths of `area` are relative to; empty when this reader does not know it (then
    /// only the form of a path is checked, not where its links lead).
    virtual std::filesystem::path Folder(FileArea /*area*/) { return {}; }

    /// True when `path` names a file inside its folder; otherwise reports an error naming it.
    bool CheckFilePath(std::string_view path, FileArea area);

    /// The current place inside the file, as a JSON pointer ("/objects/2/components/0/fields/speed").
    void Push(std::string segment) { place_.push_back(std::move(segment)); }
    void Pop() { place_.pop_back(); }
    std::string Place() const;

    /// Finds a component of `type` on the object at `path`; reports an error when there is none.
    Component* ResolveComponent(std::string_view path, const TypeInfo& type);

private:
    std::vector<std::string> place_;
};

/// Path of an object from its scene root, as written in scene files ("House/Kitchen/Door").
std::string ObjectPath(const GameObject* object);

/// Give an enum readable names in scene files: template<> struct EnumNames<Areas> { static constexpr
/// std::array names{"None", "BedroomUp1", ...}; };
template <class E>
struct EnumNames;

template <class V, class Enable = void>
struct FieldCodec;

namespace detail {
void ExpectType(const nlohmann::json& j, bool ok, const char* expected, FieldReader& r);
/// A value as JSON text for messages; never throws (bytes that are not UTF-8 show as U+FFFD).
std::string Shown(const nlohmann::json& j);

/// True when the JSON value is a whole number that N holds exactly (a cast outside N's range is undefined).
template <class N>
bool WholeNumberFits(const nlohmann::json& j) {
    using L = std::numeric_limits<N>;
    if (j.is_number_unsigned()) return j.get<uint64_t>() <= static_cast<uint64_t>(L::max());
    if (j.is_number_integer()) {
        int64_t i = j.get<int64_t>();
        if constexpr (L::is_signed)
            return i >= static_cast<int64_t>(L::lowest()) && i <= static_cast<int64_t>(L::max());
        return i >= 0 && static_cast<uint64_t>(i) <= static_cast<uint64_t>(L::max());
    }
    if (!j.is_number_float()) return false;
    double d = j.get<double>();
    const double upper = 2.0 * static_cast<double>(L::max() / 2 + 1);  // 2^digits, exact
    return d == std::trunc(d) && d >= (L::is_signed ? -upper : 0.0) && d < upper;
}
/// True for a JSON number that a float holds without turning into infinity.
inline bool FitsFloat(const nlohmann::json& j) {
    return j.is_number() &&
           std::abs(j.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max());
}
/// "a whole number" with N's range, for messages.
template <class N>
std::string WholeNumberText() {
    return "a whole number from " + std::to_string(std::numeric_limits<N>::lowest()) + " to " +
           std::to_string(std::numeric_limits<N>::max());
}
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static const char* Name() { return "bool"; }
    static void Read(bool& v, const nlohmann::json& j, FieldReader& r) {
        if (j.is_boolean()) {
            v = j.get<bool>();
        } else if (j.is_number_integer()) {
            v = j.get<int64_t>() != 0;
        } else {
            detail::ExpectType(j, false, "true or false", r);
        }
    }
    static nlohmann::json Write(bool v) { return v; }
};

template <class N>
struct FieldCodec<N, std::enable_if_t<std::is_arithmetic_v<N> && !std::is_same_v<N, bool>>> {
    static const char* Name() { return std::is_integral_v<N> ? "int" : "float"; }
    static void Read(N& v, const nlohmann::json& j, FieldReader& r) {
        if constexpr (std::is_integral_v<N>) {
            if (detail::WholeNumberFits<N>(j)) {
                v = j.is_number_float() ? static_cast<N>(j.get<double>()) : j.get<N>();
            } else {
                detail::ExpectType(
                    j, false, j.is_number() ? detail::WholeNumberText<N>().c_str() : "a whole number", r);
            }
        } else if constexpr (std::is_same_v<N, float>) {
            detail::ExpectType(j, detail::FitsFloat(j),
                               j.is_number() ? "a number within a float's range" : "a number", r);
            if (detail::FitsFloat(j)) v = j.get<N>();
        } else {
            detail::ExpectType(j, j.is_number(), "a number", r);
            if (j.is_number()) v = j.get<N>();
        }
    }
    static nlohmann::json Write(N v) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static const char* Name() { return "string"; }
    static void Read(std::string& v, const nlohmann::json& j, FieldReader& r) {
        detail::ExpectType(j, j.is_string(), "a text", r);
        if (j.is_string()) v = j.get<std::string>();
    }
    static nlohmann::json Write(const std::string& v) { return v; }
};

template <int N>
struct VecCodec {
    template <class V>
    static void Read(V& v, const nlohmann::json& j, FieldReader& r) {
        bool ok = j.is_array() && j.size() == N;
        if (ok) {
            for (auto& e : j) ok = ok && detail::FitsFloat(e);
        }
        if (!ok) {
            detail::ExpectType(j, false, N == 2 ? "[x, y]" : N == 3 ? "[x, y, z]" : "[x, y, z, w]", r);
            return;
        }
        for (int i = 0; i < N; ++i) v[i] = j[i].template get<float>();
    }
    template <class V>
    static nlohmann::json Write(const V& v) {
        nlohmann::json a = nlohmann::json::array();
        for (int i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
};
template <>
struct FieldCodec<Vec2> : VecCodec<2> {
    static const char* Name() { return "vec2"; }
};
template <>
struct FieldCodec<Vec3> : VecCodec<3> {
    static const char* Name() { return "vec3"; }
};
template <>
struct FieldCodec<Vec4> : VecCodec<4> {
    static const char* Name() { return "vec4"; }
};
/// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<Quat> {
    static const char* Name() { return "rotation"; }
    static void Read(Quat& q, const nlohmann::json& j, FieldReader& r) {
        Vec3 e{0.0f};
        FieldCodec<Vec3>::Read(e, j, r);
        q = QuatFromEuler(e);
    }
    static nlohmann::json Write(const Quat& q) { return FieldCodec<Vec3>::Write(EulerFromQuat(q)); }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static const char* Name() { return "enum"; }
    static void Read(E& v, const nlohmann::json& j, FieldReader& r) {
        if constexpr (requires { EnumNames<E>::names; }) {
            // A named enum takes only the numbers of its names: code indexes tables by them.
            if (j.is_number_integer()) {
                int64_t i = j.is_number_unsigned() ? -1 : j.get<int64_t>();
                if (i >= 0 && i < static_cast<int64_t>(EnumNames<E>::names.size())) {
                    v = static_cast<E>(i);
                } else {
                    r.Error("expected 0 to " + std::to_string(EnumNames<E>::names.size() - 1) +
                            " or a name, found " + detail::Shown(j));
                }
                return;
            }
        } else if (j.is_number_integer()) {
            using U = std::underlying_type_t<E>;
            if (detail::WholeNumberFits<U>(j)) {
                v = static_cast<E>(j.get<U>());
            } else {
                detail::ExpectType(j, false, detail::WholeNumberText<U>().c_str(), r);
            }
            return;
        }
        if constexpr (requires { EnumNames<E>::names; }) {
            if (j.is_string()) {
                const std::string s = j.get<std::string>();
                for (size_t i = 0; i < EnumNames<E>::names.size(); ++i) {
                    if (s == EnumNames<E>::names[i]) {
                        v = static_cast<E>(i);
                        return;
                    }
                }
                std::string all;
                for (auto* n : EnumNames<E>::names) all += std::string(all.empty() ? "" : ", ") + n;
                r.Error("unknown value '" + s + "' (one of: " + all + ")");
                return;
            }
        }
        detail::ExpectType(j, false, "a number or a name", r);
    }
    static nlohmann::json Write(E v) {
        if constexpr (requires { EnumNames<E>::names; }) {
            size_t i = static_cast<size_t>(v);
            if (i < EnumNames<E>::names.size()) return EnumNames<E>::names[i];
        }
        return static_cast<int>(v);
    }
};

template <>
struct FieldCodec<GameObject*> {
    static const char* Name() { return "object"; }
    static void Read(GameObject*& v, const nlohmann::json& j, FieldReader& r) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        detail::ExpectType(j, j.is_string(), "an object path", r);
        if (j.is_string()) v = r.ResolveObject(j.get<std::string>());
    }
    static nlohmann::json Write(const GameObject* v) { return v ? nlohmann::json(ObjectPath(v)) : nlohmann::json(); }
};

namespace detail {
nlohmann::json WriteComponentRef(const Component* c);
template <class C>
C* ReadComponentRef(const nlohmann::json& j, FieldReader& r);
}  // namespace detail

template <class C>
struct FieldCodec<C*, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static const char* Name() { return "component"; }
    static void Read(C*& v, const nlohmann::json& j, FieldReader& r) { v = detail::ReadComponentRef<C>(j, r); }
    static nlohmann::json Write(const C* v) { return detail::WriteComponentRef(v); }
};

template <class T>
struct FieldCodec<Ref<T>> {
    static const char* Name() { return FieldCodec<T*>::Name(); }
    static void Read(Ref<T>& v, const nlohmann::json& j, FieldReader& r) {
        T* p = nullptr;
        FieldCodec<T*>::Read(p, j, r);
        v.Reset(p);
    }
    static nlohmann::json Write(const Ref<T>& v) { return FieldCodec<T*>::Write(v.Get()); }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static const char* Name() { return "list"; }
    static void Read(std::vector<T>& v, const nlohmann::json& j, FieldReader& r) {
        if (!j.is_array()) {
            detail::ExpectType(j, false, "a list", r);
            return;
        }
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            r.Push(std::to_string(i));
            if constexpr (std::is_same_v<T, bool>) {
                bool b = false;
                FieldCodec<bool>::Read(b, j[i], r);
                v[i] = b;
            } else {
                FieldCodec<T>::Read(v[i], j[i], r);
            }
            r.Pop();
        }
    }
    static nlohmann::json Write(const std::vector<T>& v) {
        nlohmann::json a = nlohmann::json::array();
        for (const auto& e : v) {
            if constexpr (std::is_same_v<T, bool>) {
                a.push_back(static_cast<bool>(e));
            } else {
                a.push_back(FieldCodec<T>::Write(e));
            }
        }
        return a;
    }
};

template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
    static const char* Name() { return "array"; }
    static void Read(std::array<T, N>& v, const nlohmann::json& j, FieldReader& r) {
        if (!j.is_array() || j.size() > N) {
            detail::ExpectType(j, false, ("a list of at most " + std::to_string(N)).c_str(), r);
            return;
        }
        for (size_t i = 0; i < j.size(); ++i) {
            r.Push(std::to_string(i));
            FieldCodec<T>::Read(v[i], j[i], r);
            r.Pop();
        }
    }
    static nlohmann::json Write(const std::array<T, N>& v) {
        nlohmann::json a = nlohmann::json::array();
        for (const auto& e : v) a.push_back(FieldCodec<T>::Write(e));
        return a;
    }
};

}  // namespace tiptoe
