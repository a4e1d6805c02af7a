/*
 * Forwards each call to whichever store is current: the attached one, or a fallback in memory.
 * Attach only switches a pointer, so no values are copied between the two.
 */
#include "engine/platform/PlayerPrefs.h"

#include "engine/platform/PreferenceStore.h"

namespace tiptoe {
namespace {
PreferenceStore* attached = nullptr;

PreferenceStore& MemoryStore() {
    // Created on first use and kept until the process ends, so its values are readable again after
    // a detach.
    static std::unique_ptr<PreferenceStore> store = PreferenceStore::OpenInMemory();
    return *store;
}
}  // namespace

void PlayerPrefs::Attach(PreferenceStore* store) {
    attached = store;
}

PreferenceStore& PlayerPrefs::Store() {
    return attached ? *attached : MemoryStore();
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    return Store().GetInt(key, defaultValue);
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
    Store().SetInt(key, value);
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Store().GetString(key, defaultValue);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Store().SetString(key, value);
}

bool PlayerPrefs::HasKey(std::string_view key) {
    return Store().HasKey(key);
}

void PlayerPrefs::Save() {
    Store().Save();
}

// The store is remembered here so that EndGroup reaches the one that began the group, even if
// Attach switches meanwhile; that store must outlive the Group.
PlayerPrefs::Group::Group() : store_(&Store()) {
    store_->BeginGroup();
}

PlayerPrefs::Group::~Group() {
    store_->EndGroup();
}

}  // namespace tiptoe
