// The slots are a power of two in number, at most three quarters full, so
// that a probe for a name that is not there soon reaches an empty one.  A
// hundred thousand names' slots outgrow the processor's nearer caches,
// where the header's text streaming past pushes them out: each slot is
// asked for a few names ahead of its use, so that its load has arrived
// when it is wanted.  A record of 1 MiB holds far fewer than 2^21
// different names.
#include "batch/name_index.h"

#include <array>
#include <functional>

namespace vhf {
namespace {

constexpr int place_bits = 21;
constexpr std::uint32_t place_mask = (std::uint32_t{1} << place_bits) - 1;
constexpr std::size_t ahead = 16;

std::uint64_t hash_of(std::string_view name) { return std::hash<std::string_view>{}(name); }

// The bits of the hash a slot keeps: its top ones, which do not pick the
// slot.
std::uint32_t tag_of(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32) & ~place_mask; }

std::size_t place_in(std::uint32_t slot) { return (slot & place_mask) - 1; }

std::size_t home_of(const NameIndex& index, std::uint64_t hash) {
  return static_cast<std::size_t>(hash) & (index.slots.size() - 1);
}

// The slot that holds `name`, or the empty one where it would go.
std::size_t probe(const NameIndex& index, std::string_view name, std::uint64_t hash) {
  const std::size_t mask = index.slots.size() - 1;
  const std::uint32_t tag = tag_of(hash);
  for (std::size_t at = home_of(index, hash);; at = (at + 1) & mask) {
    const std::uint32_t slot = index.slots[at];
    if (slot == 0) return at;
    if ((slot & ~place_mask) == tag && index.names[place_in(slot)] == name) return at;
  }
}

}  // namespace

NameIndex index_names(std::vector<std::string_view> names) {
  NameIndex index;
  index.names = std::move(names);
  std::size_t size = 64;
  while (4 * index.names.size() > 3 * size) size *= 2;
  index.slots.assign(size, 0);

  const std::size_t count = index.names.size();
  std::array<std::uint64_t, ahead> hashes{};
  const auto ask = [&](std::size_t place) {
    hashes[place % ahead] = hash_of(index.names[place]);
    __builtin_prefetch(&index.slots[home_of(index, hashes[place % ahead])]);
  };
  for (std::size_t place = 0; place < count && place < ahead; ++place) ask(place);
  for (std::size_t place = 0; place < count; ++place) {
    const std::uint64_t hash = hashes[place % ahead];
    if (place + ahead < count) ask(place + ahead);
    const std::size_t at = probe(index, index.names[place], hash);
    if (index.slots[at] == 0) {
      index.slots[at] = tag_of(hash) | static_cast<std::uint32_t>(place + 1);
    } else if (index.first_repeat == name_not_found) {
      index.first_repeat = place;
      index.repeated = place_in(index.slots[at]);
    }
  }
  return index;
}

std::size_t find_name(const NameIndex& index, std::string_view name) {
  const std::uint32_t slot = index.slots[probe(index, name, hash_of(name))];
  return slot == 0 ? name_not_found : place_in(slot);
}

}  // namespace vhf
