// The bits of one trivially copyable type read as another, as std::bit_cast
// does, and like it usable in constant expressions.  The number model's
// own, because not every standard library it is built with has std::bit_cast
// (emscripten's libc++ 13 has not); the compilers' builtin is what the
// standard one is made of in libstdc++ and later libc++.
#pragma once

#include <type_traits>

namespace vhf {

template <class To, class From>
  requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

}  // namespace vhf
