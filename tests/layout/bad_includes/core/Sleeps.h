#pragma once
// A game file sleeping on its own: layout.includes_fail_system must report it.
#include <string>
#include <thread>
