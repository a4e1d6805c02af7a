#pragma once
// Facts about the machine the game runs on.
#include <string>

namespace tiptoe::DeviceInfo {

/// The device's model name: the configuration key "device.model" when it is set (to try the rules that depend
/// on the model), else the machine's own product name, else "Desktop".
std::string Model();

}  // namespace tiptoe::DeviceInfo
