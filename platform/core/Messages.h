#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Routine.h"

namespace platform {

class Component;

// The argument list a button or a message by name carries.
using Args = std::vector<std::string>;

// Names a component class answers to: methods (a list form taking Args and/or a no-argument
// form) and timed routines (no argument, one int or one float). Each class keeps one static
// table that chains to its base class's table; look-ups walk from the most derived table up,
// so a name a derived class registers hides the base's. A member pointer to a virtual method
// already dispatches to the override, so an override needs no entry of its own.
//
//   const MessageTable& BtnMng::messages() {
//       static const MessageTable table = MessageTable(&Component::messages())
//           .routine("scOnClick", &BtnMng::scOnClick);
//       return table;
//   }
class MessageTable {
  public:
    using ListFn = std::function<void(Component&, const Args&)>;
    using NoArgFn = std::function<void(Component&)>;
    using Routine0Fn = std::function<Routine(Component&)>;
    using RoutineIntFn = std::function<Routine(Component&, int)>;
    using RoutineFloatFn = std::function<Routine(Component&, float)>;

    struct Entry {
        ListFn list;
        NoArgFn noArg;
        Routine0Fn routine0;
        RoutineIntFn routineInt;
        RoutineFloatFn routineFloat;
    };

    explicit MessageTable(const MessageTable* base = nullptr) : base_(base) {}

    template <class C>
    MessageTable& method(const std::string& name, void (C::*fn)(const Args&)) {
        entries_[name].list = [fn](Component& c, const Args& a) { (static_cast<C&>(c).*fn)(a); };
        return *this;
    }
    template <class C>
    MessageTable& method(const std::string& name, void (C::*fn)()) {
        entries_[name].noArg = [fn](Component& c) { (static_cast<C&>(c).*fn)(); };
        return *this;
    }
    template <class C>
    MessageTable& routine(const std::string& name, Routine (C::*fn)()) {
        entries_[name].routine0 = [fn](Component& c) { return (static_cast<C&>(c).*fn)(); };
        return *this;
    }
    template <class C>
    MessageTable& routine(const std::string& name, Routine (C::*fn)(int)) {
        entries_[name].routineInt = [fn](Component& c, int v) {
            return (static_cast<C&>(c).*fn)(v);
        };
        return *this;
    }
    template <class C>
    MessageTable& routine(const std::string& name, Routine (C::*fn)(float)) {
        entries_[name].routineFloat = [fn](Component& c, float v) {
            return (static_cast<C&>(c).*fn)(v);
        };
        return *this;
    }

    // Each finder walks the chain from this table up and returns the first match of that shape.
    const ListFn* findList(std::string_view name) const { return findIn(name, &Entry::list); }
    const NoArgFn* findNoArg(std::string_view name) const { return findIn(name, &Entry::noArg); }
    const Routine0Fn* findRoutine0(std::string_view name) const {
        return findIn(name, &Entry::routine0);
    }
    const RoutineIntFn* findRoutineInt(std::string_view name) const {
        return findIn(name, &Entry::routineInt);
    }
    const RoutineFloatFn* findRoutineFloat(std::string_view name) const {
        return findIn(name, &Entry::routineFloat);
    }
    // True when the name is a method (either form) somewhere in the chain.
    bool answers(std::string_view name) const { return findList(name) || findNoArg(name); }
    bool hasRoutine(std::string_view name) const {
        return findRoutine0(name) || findRoutineInt(name) || findRoutineFloat(name);
    }
    // Every name in the chain (for the data checker and error messages).
    std::vector<std::string> names() const;

  private:
    template <class F>
    const F* findIn(std::string_view name, F Entry::*member) const {
        for (const MessageTable* t = this; t; t = t->base_) {
            auto it = t->entries_.find(name);
            if (it != t->entries_.end() && it->second.*member) return &(it->second.*member);
        }
        return nullptr;
    }

    const MessageTable* base_;
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace platform
