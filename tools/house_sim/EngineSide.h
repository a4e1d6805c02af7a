#pragma once
#include "tools/house_sim/Layout.h"

namespace housesim {
/// The workload on the engine: every box, the player and the wife are GameObjects; their logic is
/// components; physics, rays and the wife's walking go through the engine's physics and navigation.
Result RunEngine(const Layout& layout);
}
