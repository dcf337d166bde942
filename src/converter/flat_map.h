// A hash table for counting names read from a map, keyed by views into
// the map's lines (which outlive the count): a name, or a pair of names
// such as a package and a kind. The entries stand in one vector, in the
// order they were first added, found through a HashIndex (see there why):
// no allocation of its own for each name. A large table is in huge pages,
// and grows without a copy (see big_vector.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include "converter/big_vector.h"
#include "converter/hash_index.h"

namespace t3d {

// Two names, such as a package and one of the kinds of its references.
struct NamePair {
  std::string_view first;
  std::string_view second;
  bool operator==(const NamePair&) const = default;
};

inline size_t HashOf(const NamePair& pair) { return HashOf(pair.first, pair.second); }

// Nothing: the value of a FlatMap that stands for a set.
struct NoValue {};

template <typename Key, typename Value>
class FlatMap {
 public:
  struct Entry {
    Key key;
    [[no_unique_address]] Value value;  // no room at all for NoValue
  };

  // The value of `key`, Value{} when the key is new.
  Value& operator[](const Key& key) {
    // Room first, so that a failure to allocate leaves the table as it was.
    if (entries_.size() == entries_.capacity()) entries_.reserve(std::max<size_t>(16, 2 * entries_.size()));
    const auto [place, added] = index_.FindOrAdd(
        HashOf(key), [&](size_t at) { return entries_[at].key == key; }, entries_.size());
    if (added) entries_.push_back({key, Value{}});
    return entries_[place].value;
  }

  bool contains(const Key& key) const {
    return index_.Find(HashOf(key), [&](size_t at) { return entries_[at].key == key; }) != HashIndex::kNone;
  }

  // In the order the keys were first added.
  const BigVector<Entry>& entries() const { return entries_; }
  size_t size() const { return entries_.size(); }

  // The entries, the table given up: its memory is freed, but for that of
  // the entries it hands on.
  BigVector<Entry> TakeEntries() && {
    index_ = HashIndex();
    return std::move(entries_);
  }

 private:
  BigVector<Entry> entries_;
  HashIndex index_;
};

}  // namespace t3d
