/*
 * Answers no for every package, without looking at its identifier.
 */
#include "engine/platform/PackageManager.h"

namespace tiptoe::PackageManager {

bool CanLaunch(std::string_view) { return false; }

}  // namespace tiptoe::PackageManager
