#include "engine/platform/DeviceInfo.h"

#include <fstream>

#include "engine/platform/GameConfig.h"

namespace tiptoe::DeviceInfo {

std::string Model() {
    std::string model = GameConfig::Text("device.model");
    if (!model.empty()) return model;
    std::ifstream in("/sys/class/dmi/id/product_name");
    std::getline(in, model);
    while (!model.empty() && (model.back() == ' ' || model.back() == '\r')) model.pop_back();
    // A product name is a short line; anything odd is not a model name.
    if (model.empty() || model.size() > 128) return "Desktop";
    return model;
}

}  // namespace tiptoe::DeviceInfo
