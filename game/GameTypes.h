#pragma once
// Registers every component type of the game with the type registry, so scene files can name them.

namespace tiptoe {
class TypeRegistry;
void RegisterGameTypes(TypeRegistry& registry);
}  // namespace tiptoe
