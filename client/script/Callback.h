#pragma once
// The callback types passed around the system. None returns a value.
//   Callback<>        no arguments
//   Callback<T>       one argument of type T
//   Callback2<A, B>   two arguments
//   CallbackObj       one argument of any type
#include <any>
#include <functional>

namespace HelpLuaCommon {

namespace detail {
template <class T>
struct CallbackOf {
  using type = std::function<void(T)>;
};
template <>
struct CallbackOf<void> {
  using type = std::function<void()>;
};
}  // namespace detail

template <class T = void>
using Callback = typename detail::CallbackOf<T>::type;
template <class A, class B>
using Callback2 = std::function<void(A, B)>;
using CallbackObj = std::function<void(const std::any&)>;

}  // namespace HelpLuaCommon
