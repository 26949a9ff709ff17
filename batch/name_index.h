// The names of a header, each found again in constant time: a header may
// hold a hundred thousand of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vhf {

inline constexpr std::size_t name_not_found = static_cast<std::size_t>(-1);

// Open addressing over views of names that the caller keeps alive, fewer
// than 2^21 of them.  A slot holds a name's place with a few bits of its
// hash, so that a probe reads no name unless those agree.
struct NameIndex {
  std::vector<std::string_view> names;  // the names indexed, in their order
  std::vector<std::uint32_t> slots;     // 0, or the hash's top bits and 1 + the place
  std::size_t first_repeat = name_not_found;  // the first place whose name came before
  std::size_t repeated = name_not_found;      // that earlier place
};

// Indexes `names` in their order.  A name that came before is not indexed
// again; the first such one is noted in first_repeat and repeated.
NameIndex index_names(std::vector<std::string_view> names);

// Where `name` came first, or name_not_found.
std::size_t find_name(const NameIndex& index, std::string_view name);

}  // namespace vhf
