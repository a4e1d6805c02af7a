#pragma once
#include "tools/house_sim/Layout.h"

namespace housesim {
/// The workload on the bare libraries: Bullet, Recast/Detour and a plain loop, no engine around them.
Result RunBare(const Layout& layout);
}
