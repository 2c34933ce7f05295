/*
 * Turns member pointers into type-erased callbacks stored in a TypeInfo, so that scene loading and
 * event lists can reach C++ members by name. Field-style calls append a reader that casts an
 * untyped instance and hands the JSON to FieldCodec or to a given function. Op derives the
 * argument kind from the method's signature through ArgTraits and appends an invoker that unpacks
 * an Arg before the call. Each registration writes straight into the TypeInfo given to the
 * constructor and returns the builder, so calls chain.
 */
#pragma once
// Fluent registration of a type's fields and operations; see TypeRegistry.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/TypeInfo.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tq {

namespace detail {

// Declared here and defined beside the registry, so this header needs no definition of
// TypeRegistry.
const TypeInfo* RegisteredType(std::type_index type);

// Maps a parameter type to its ArgKind and to the way its value is taken out of an Arg. There is
// no general definition, so an Op with any other parameter type fails to compile. The Arg must
// hold the matching alternative; looking operations up by kind ensures that.
template <typename A> struct ArgTraits;
template <> struct ArgTraits<bool> {
  static constexpr ArgKind kKind = ArgKind::Bool;
  static bool Get(const Arg& a, bool&) { return std::get<bool>(a); }
};
template <> struct ArgTraits<int> {
  static constexpr ArgKind kKind = ArgKind::Int;
  static int Get(const Arg& a, bool&) { return std::get<int>(a); }
};
template <> struct ArgTraits<float> {
  static constexpr ArgKind kKind = ArgKind::Float;
  static float Get(const Arg& a, bool&) { return std::get<float>(a); }
};
template <> struct ArgTraits<std::string> {
  static constexpr ArgKind kKind = ArgKind::String;
  static const std::string& Get(const Arg& a, bool&) { return std::get<std::string>(a); }
};
// The inherited Get returns a reference to the string inside the Arg, so the view made for the
// call stays valid while that Arg lives.
template <> struct ArgTraits<std::string_view> : ArgTraits<std::string> {};

// Lets an event name any object near the one wanted. An exact match wins; otherwise a GameObject
// yields its T component, a component yields a T on the same GameObject, and a component yields
// its owner when T is GameObject. An empty reference or no match gives nullptr.
template <typename T> T* CastArgument(const Arg& a) {
  Object* o = std::get<Ref<Object>>(a).Get();
  if (!o) return nullptr;
  if (T* t = dynamic_cast<T*>(o)) return t;
  if constexpr (std::is_base_of_v<Component, T>) {
    if (auto* go = dynamic_cast<GameObject*>(o)) return go->GetComponent<T>();
    if (auto* c = dynamic_cast<Component*>(o)) return c->GetGameObject().template GetComponent<T>();
  }
  if constexpr (std::is_same_v<T, GameObject>) {
    if (auto* c = dynamic_cast<Component*>(o)) return &c->GetGameObject();
  }
  return nullptr;
}

template <typename T> struct ArgTraits<T*> {
  static constexpr ArgKind kKind = ArgKind::Object;
  static T* Get(const Arg& a, bool&) { return CastArgument<T>(a); }
};
template <typename T> struct ArgTraits<Ref<T>> {
  static constexpr ArgKind kKind = ArgKind::Object;
  static Ref<T> Get(const Arg& a, bool&) { return Ref<T>(CastArgument<T>(a)); }
};
template <typename T> struct ArgTraits<T&> {
  static constexpr ArgKind kKind = ArgKind::Object;
  // A reference parameter has no null form, unlike T* and Ref<T>, so a failed cast clears ok and
  // Op's invoker skips the call.
  static T& Get(const Arg& a, bool& ok) {
    T* t = CastArgument<T>(a);
    ok = t != nullptr;
    return *t;
  }
};

template <typename A> using Plain = std::remove_cv_t<std::remove_reference_t<A>>;
// Strips const and references, except that a reference to an Object type stays one: const
// std::string& becomes std::string, while Transform& stays Transform& and selects the T& traits.
template <typename A>
using ArgOf = std::conditional_t<std::is_base_of_v<Object, Plain<A>> && std::is_reference_v<A>, Plain<A>&, Plain<A>>;

// The lookup runs when Op is called, so the argument's type must be registered before the
// operation that takes it; otherwise the result is nullptr, which Operation reads as a GameObject.
template <typename A> const TypeInfo* ObjectArgType() {
  using P = Plain<A>;
  using Target = std::remove_pointer_t<P>;
  if constexpr (std::is_pointer_v<P>) {
    if constexpr (std::is_same_v<Target, GameObject>)
      return nullptr;
    else
      return RegisteredType(std::type_index(typeid(Target)));
  } else if constexpr (std::is_base_of_v<Object, P>) {
    if constexpr (std::is_same_v<P, GameObject>)
      return nullptr;
    else
      return RegisteredType(std::type_index(typeid(P)));
  } else {
    return nullptr;
  }
}

// Only these two shapes are defined, so a method with two parameters or a const method does not
// compile as an Op.
template <typename Sig> struct Signature;
template <typename R> struct Signature<R()> { static constexpr int kArity = 0; };
template <typename R, typename A> struct Signature<R(A)> {
  static constexpr int kArity = 1;
  using Arg0 = A;
};

} // namespace detail

template <typename T> class TypeBuilder {
public:
  explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

  /// A configurable field read by FieldCodec<M>.
  template <typename M, typename U> TypeBuilder& Field(std::string name, M U::*member) {
    static_assert(std::is_base_of_v<U, T>);
    m_info.fields.push_back({std::move(name), [member](void* instance, const nlohmann::json& v, LoadContext& ctx) {
                               // The void* carries no type, so instance must address a T. The
                               // second cast then applies any offset to the base U that declares
                               // the member.
                               T* self = static_cast<T*>(instance);
                               return FieldCodec<M>::Read(static_cast<U*>(self)->*member, v, ctx);
                             }});
    return *this;
  }

  /// An operation with no argument or one bool, int, float, string or object argument. For an
  /// overloaded member pass the signature: `.Op<void(float)>("Name", &T::Name)`.
  template <typename Sig, typename U> TypeBuilder& Op(std::string name, Sig U::*method) {
    static_assert(std::is_base_of_v<U, T>);
    using S = detail::Signature<Sig>;
    Operation op;
    op.name = std::move(name);
    op.owner = &m_info;
    if constexpr (S::kArity == 0) {
      op.argKind = ArgKind::None;
      op.invoke = [method](Object& target, const Arg&) { (static_cast<U&>(static_cast<T&>(target)).*method)(); };
    } else {
      using A = typename S::Arg0;
      using Traits = detail::ArgTraits<detail::ArgOf<A>>;
      op.argKind = Traits::kKind;
      if constexpr (Traits::kKind == ArgKind::Object) op.argType = detail::ObjectArgType<A>();
      // The name is copied because op itself is moved into the list below.
      op.invoke = [method, opName = op.name](Object& target, const Arg& a) {
        bool ok = true;
        // decltype(auto) keeps a returned reference a reference; plain auto would try to copy the
        // target object of a T& parameter.
        decltype(auto) value = Traits::Get(a, ok);
        if (!ok) {
          Log::Warning("'{}' was called without its object argument", opName);
          return;
        }
        (static_cast<U&>(static_cast<T&>(target)).*method)(value);
      };
    }
    m_info.operations.push_back(std::move(op));
    return *this;
  }

  /// A list field whose records are each checked (their Validate()) once read, so a bad record
  /// fails the load with its JSON path rather than later at use.
  template <typename Record, typename U>
  TypeBuilder& CheckedListField(std::string name, std::vector<Record> U::*member) {
    static_assert(std::is_base_of_v<U, T>);
    m_info.fields.push_back(
        {std::move(name), [member](void* instance, const nlohmann::json& v, LoadContext& ctx) -> Result<void> {
           // Reading into a local list leaves the member untouched when a record fails to parse or
           // validate. A bad third record is reported with index 2.
           std::vector<Record> items;
           if (auto r = FieldCodec<std::vector<Record>>::Read(items, v, ctx); !r) return r;
           for (size_t i = 0; i < items.size(); ++i)
             if (auto r = items[i].Validate(); !r) return codec::AtIndex(i, r.ErrorMessage());
           static_cast<U*>(static_cast<T*>(instance))->*member = std::move(items);
           return {};
         }});
    return *this;
  }

  /// A field read by a function of its own (JSON value to member), for checks beyond the codec.
  template <typename F> TypeBuilder& FieldFn(std::string name, F read) {
    m_info.fields.push_back(
        {std::move(name), [read](void* instance, const nlohmann::json& v, LoadContext& ctx) -> Result<void> {
           return read(*static_cast<T*>(instance), v, ctx);
         }});
    return *this;
  }

  /// An operation written as a free function of the target (for adapters).
  template <typename F> TypeBuilder& OpFn(std::string name, ArgKind kind, F fn) {
    Operation op;
    op.name = std::move(name);
    op.owner = &m_info;
    op.argKind = kind;
    // The function receives the raw Arg and unpacks it itself. argType stays nullptr, so for
    // ArgKind::Object the declared argument is a GameObject.
    op.invoke = [fn](Object& target, const Arg& a) { fn(static_cast<T&>(target), a); };
    m_info.operations.push_back(std::move(op));
    return *this;
  }

  TypeInfo& Info() { return m_info; }

private:
  // Refers to an entry owned elsewhere, so the builder may be a temporary but the TypeInfo must
  // outlive it.
  TypeInfo& m_info;
};

} // namespace tq
