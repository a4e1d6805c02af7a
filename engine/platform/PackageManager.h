#pragma once
// What the device knows about other installed apps.
#include <string_view>

namespace tiptoe::PackageManager {

/// True when the device can launch the app with Android package identifier `packageId`. A desktop has
/// no Android apps, so the answer there is always no.
bool CanLaunch(std::string_view packageId);

}  // namespace tiptoe::PackageManager
