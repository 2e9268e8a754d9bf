#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace platform {

// What a field loader needs while a file is being turned into objects.
struct FieldLoadContext {
    // Object references are resolved once the whole file is built.
    std::vector<std::function<bool(std::string& error)>>* deferred = nullptr;
    // Finds an object of the file being loaded by its path from the file's root.
    std::function<SceneObject*(std::string_view path)> resolve;
};

// Maps an object of the original tree to its copy when a live object is instantiated;
// references to objects outside the copied tree stay as they are.
using CloneMap = std::function<SceneObject*(SceneObject*)>;

// How one field type is read from JSON and copied for a clone. Specialise for new types.
template <class V, class Enable = void>
struct FieldCodec;

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_same_v<V, bool>>> {
    static bool read(const nlohmann::json& j, V& out, FieldLoadContext&, std::string& err) {
        if (j.is_boolean())
            out = j.get<bool>();
        else if (j.is_number_integer() && (j == 0 || j == 1))
            out = j == 1;
        else
            return err = "expected true or false", false;
        return true;
    }
    static void copy(const V& src, V& dst, const CloneMap&) { dst = src; }
};

// Integers and enums (as their underlying integers). Data is outside input: a value the field
// cannot hold is refused rather than cut down to something else.
template <class V>
struct FieldCodec<
    V, std::enable_if_t<(std::is_integral_v<V> && !std::is_same_v<V, bool>) || std::is_enum_v<V>>> {
    using Int = typename std::conditional_t<std::is_enum_v<V>, std::underlying_type<V>,
                                            std::type_identity<V>>::type;
    static bool read(const nlohmann::json& j, V& out, FieldLoadContext&, std::string& err) {
        if (!j.is_number_integer()) return err = "expected an integer", false;
        constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<Int>::max());
        constexpr auto kMin = static_cast<std::int64_t>(std::numeric_limits<Int>::min());
        bool fits;
        if (j.is_number_unsigned()) {
            fits = j.get<std::uint64_t>() <= kMax;
        } else {
            const auto v = j.get<std::int64_t>();
            fits = v >= kMin && (v < 0 || static_cast<std::uint64_t>(v) <= kMax);
        }
        if (!fits) return err = "integer " + j.dump() + " is out of the field's range", false;
        out = static_cast<V>(j.is_number_unsigned() ? static_cast<Int>(j.get<std::uint64_t>())
                                                    : static_cast<Int>(j.get<std::int64_t>()));
        return true;
    }
    static void copy(const V& src, V& dst, const CloneMap&) { dst = src; }
};

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_floating_point_v<V>>> {
    static bool read(const nlohmann::json& j, V& out, FieldLoadContext&, std::string& err) {
        if (!j.is_number()) return err = "expected a number", false;
        const double d = j.get<double>();
        // Narrowing a double the field cannot hold is undefined, not just imprecise.
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<V>::max()))
            return err = "number " + j.dump() + " is out of the field's range", false;
        out = static_cast<V>(d);
        return true;
    }
    static void copy(const V& src, V& dst, const CloneMap&) { dst = src; }
};

template <>
struct FieldCodec<std::string> {
    static bool read(const nlohmann::json& j, std::string& out, FieldLoadContext&,
                     std::string& err) {
        if (!j.is_string()) return err = "expected a string", false;
        out = j.get<std::string>();
        return true;
    }
    static void copy(const std::string& src, std::string& dst, const CloneMap&) { dst = src; }
};

template <>
struct FieldCodec<Vec3> {
    static bool read(const nlohmann::json& j, Vec3& out, FieldLoadContext&, std::string& err);
    static void copy(const Vec3& src, Vec3& dst, const CloneMap&) { dst = src; }
};

template <>
struct FieldCodec<Color32> {
    static bool read(const nlohmann::json& j, Color32& out, FieldLoadContext&, std::string& err);
    static void copy(const Color32& src, Color32& dst, const CloneMap&) { dst = src; }
};

template <>
struct FieldCodec<ObjRef> {
    // A path string from the file's root, or null.
    static bool read(const nlohmann::json& j, ObjRef& out, FieldLoadContext& ctx, std::string& err);
    static void copy(const ObjRef& src, ObjRef& dst, const CloneMap& map) {
        dst = src ? ObjRef(map(src.get())) : ObjRef();
    }
};

template <class T>
struct FieldCodec<Ref<T>> {
    // {"object": path, "component": type} (the first component registered under that type name)
    // or a bare path (the first component of the field's type).
    static bool read(const nlohmann::json& j, Ref<T>& out, FieldLoadContext& ctx,
                     std::string& err) {
        if (j.is_null()) return out = {}, true;
        std::string path, typeName;
        if (j.is_string()) {
            path = j.get<std::string>();
        } else if (j.is_object() && j.contains("object")) {
            for (auto it = j.begin(); it != j.end(); ++it) {
                if (it.key() == "object") {
                    if (!it->is_string()) return err = "\"object\" must be an object path", false;
                    path = it->template get<std::string>();
                } else if (it.key() == "component") {
                    if (!it->is_string()) return err = "\"component\" must be a type name", false;
                    typeName = it->template get<std::string>();
                } else {
                    return err = "unknown key \"" + it.key() + "\" in a component reference", false;
                }
            }
        } else {
            return err = "expected an object path or {\"object\": path, \"component\": type}",
                   false;
        }
        Ref<T>* dst = &out;
        auto resolve = ctx.resolve;
        ctx.deferred->push_back([dst, path, typeName, resolve](std::string& e) {
            SceneObject* o = resolve(path);
            if (!o) return e = "no object at \"" + path + "\"", false;
            T* c = typeName.empty() ? o->getComponent<T>() : named(*o, typeName);
            if (!c && typeName.empty())
                return e = "object \"" + path + "\" has no component of the field's type", false;
            if (!c)
                return e = "object \"" + path + "\" has no \"" + typeName +
                           "\" of the field's type",
                       false;
            *dst = Ref<T>(c);
            return true;
        });
        return true;
    }
    static T* named(const SceneObject& o, const std::string& typeName) {
        for (Component* c : o.components())
            if (!c->isDestroyed() && c->typeName() == typeName)
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    static void copy(const Ref<T>& src, Ref<T>& dst, const CloneMap& map) {
        T* c = src.get();
        if (!c) return void(dst = {});
        SceneObject* o = map(&static_cast<Component*>(c)->gameObject());
        if (o == &static_cast<Component*>(c)->gameObject()) return void(dst = src);
        // The copy's component of the same type at the same index among that type.
        auto originals = static_cast<Component*>(c)->gameObject().template getComponents<T>();
        auto copies = o->template getComponents<T>();
        for (size_t i = 0; i < originals.size() && i < copies.size(); ++i)
            if (originals[i] == c) return void(dst = Ref<T>(copies[i]));
        dst = {};
    }
};

template <class E>
struct FieldCodec<std::vector<E>> {
    static bool read(const nlohmann::json& j, std::vector<E>& out, FieldLoadContext& ctx,
                     std::string& err) {
        if (!j.is_array()) return err = "expected an array", false;
        out.clear();
        out.resize(j.size());  // sized before deferred references take element addresses
        for (size_t i = 0; i < j.size(); ++i) {
            if (!FieldCodec<E>::read(j[i], out[i], ctx, err)) {
                err = "element " + std::to_string(i) + ": " + err;
                return false;
            }
        }
        return true;
    }
    static void copy(const std::vector<E>& src, std::vector<E>& dst, const CloneMap& map) {
        dst.clear();
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i) FieldCodec<E>::copy(src[i], dst[i], map);
    }
};

struct FieldInfo {
    std::string name;
    std::function<bool(Component&, const nlohmann::json&, FieldLoadContext&, std::string&)> load;
    std::function<void(const Component&, Component&, const CloneMap&)> copy;
};

struct ComponentType {
    std::string name;
    std::type_index type;
    std::function<std::shared_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    bool updates = true;  // has an update of its own (hasOwnUpdate)
    const FieldInfo* field(std::string_view fieldName) const {
        for (const auto& f : fields)
            if (f.name == fieldName) return &f;
        return nullptr;
    }
};

template <class T>
class ComponentTypeBuilder {
  public:
    explicit ComponentTypeBuilder(ComponentType& type) : type_(type) {}
    // A field scene data may set, by its code name.
    template <class V, class Owner>
    ComponentTypeBuilder& field(std::string name, V Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>);
        FieldInfo f;
        f.name = std::move(name);
        f.load = [member](Component& c, const nlohmann::json& j, FieldLoadContext& ctx,
                          std::string& err) {
            return FieldCodec<V>::read(j, static_cast<T&>(c).*member, ctx, err);
        };
        f.copy = [member](const Component& src, Component& dst, const CloneMap& map) {
            FieldCodec<V>::copy(static_cast<const T&>(src).*member, static_cast<T&>(dst).*member,
                                map);
        };
        type_.fields.push_back(std::move(f));
        return *this;
    }
    // Inherits the fields registered for a base class.
    ComponentTypeBuilder& fieldsOf(const ComponentType& base) {
        for (const auto& f : base.fields) type_.fields.push_back(f);
        return *this;
    }

  private:
    ComponentType& type_;
};

// The one table of component types that scene and template data may name. Each library adds
// its types through a plain function (registerServiceComponents, ...) called by whoever builds
// the world: no static-initialisation tricks.
class ComponentRegistry {
  public:
    // Registering a name again replaces the old type under it entirely.
    template <class T>
    ComponentTypeBuilder<T> add(std::string name) {
        if (auto old = types_.find(name); old != types_.end()) {
            auto byType = byType_.find(old->second->type);
            if (byType != byType_.end() && byType->second == old->second.get())
                byType_.erase(byType);
        }
        auto type =
            std::make_unique<ComponentType>(ComponentType{name,
                                                          std::type_index(typeid(T)),
                                                          [] { return std::make_shared<T>(); },
                                                          {},
                                                          hasOwnUpdate<T>()});
        ComponentType& ref = *type;
        byType_[ref.type] = &ref;
        types_[std::move(name)] = std::move(type);
        return ComponentTypeBuilder<T>(ref);
    }
    const ComponentType* find(std::string_view name) const {
        auto it = types_.find(name);
        return it == types_.end() ? nullptr : it->second.get();
    }
    const ComponentType* find(std::type_index type) const {
        auto it = byType_.find(type);
        return it == byType_.end() ? nullptr : it->second;
    }
    template <class T>
    const ComponentType* find() const {
        return find(std::type_index(typeid(T)));
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& [n, t] : types_) out.push_back(n);
        return out;
    }

  private:
    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> types_;
    std::map<std::type_index, const ComponentType*> byType_;
};

}  // namespace platform
