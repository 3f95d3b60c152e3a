// SPDX-License-Identifier: Apache-2.0
#include "host/run_cache.h"

namespace vta {

void RunCache::begin_run() {
    clear();
    active_ = true;
}

void RunCache::end_run() {
    clear();
    active_ = false;
}

const std::string& RunCache::key_text(char kind, std::initializer_list<std::string_view> key) {
    // A zero byte cannot be part of a key text, so the parts cannot run together.
    key_.assign(1, kind);
    for (std::string_view part : key) {
        key_ += '\0';
        key_ += part;
    }
    return key_;
}

const CachedRows* RunCache::find(char kind, std::initializer_list<std::string_view> key) {
    if (!active_) return nullptr;
    const auto it = entries_.find(key_text(kind, key));
    return it == entries_.end() ? nullptr : &it->second;
}

void RunCache::store(char kind, std::initializer_list<std::string_view> key, CachedRows rows) {
    if (!active_) return;
    std::size_t size = key_text(kind, key).size();
    for (const std::string& row : rows) size += row.size();
    if (used_ + size > budget_ || entries_.contains(key_)) return;
    used_ += size;
    entries_.emplace(key_, std::move(rows));
}

RunCache& run_cache() {
    thread_local RunCache cache;
    return cache;
}

}  // namespace vta
