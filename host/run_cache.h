// SPDX-License-Identifier: Apache-2.0
// What a run has read of the master tables (items, customers, cities,
// retentions) and of the settings, kept for the rest of the run: a run only
// reads, and one state of the master tables for the whole run is sound. A
// server then answers each key once per run instead of at every item, which
// on a network is most of a run's time. Outside a run nothing is kept, so a
// look-up between runs always sees the database as it is.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vta {

// The rows a read gave, each as the bytes it filled a record with (or a
// setting's value); empty when it found none.
using CachedRows = std::vector<std::string>;

class RunCache {
public:
    // What a run keeps, in bytes of keys and rows: a company of many thousand
    // customers must not grow a run's memory without end. Past it, new keys
    // are read from the database each time, as without the cache.
    static constexpr std::size_t kBudget = 4 << 20;
    explicit RunCache(std::size_t budget = kBudget) : budget_(budget) {}

    // Between the start and the end of a run the cache keeps what it is given.
    void begin_run();
    void end_run();
    // Forgets everything, as when the database changes.
    void clear() {
        entries_.clear();
        used_ = 0;
    }

    // What the read of these key parts in this kind of read gave earlier in
    // the run; nullptr when it has not been read (or no run is on).
    const CachedRows* find(char kind, std::initializer_list<std::string_view> key);
    void store(char kind, std::initializer_list<std::string_view> key, CachedRows rows);

private:
    const std::string& key_text(char kind, std::initializer_list<std::string_view> key);

    std::size_t budget_;
    std::size_t used_ = 0;
    bool active_ = false;
    std::string key_;
    std::unordered_map<std::string, CachedRows> entries_;
};

// The calling thread's cache, beside its connection.
RunCache& run_cache();

}  // namespace vta
