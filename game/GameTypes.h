#pragma once
// Registers every component type of the game with the type registry, so scene files can name them.

namespace tiptoe {
class TypeRegistry;
void RegisterGameTypes(TypeRegistry& registry);
/// The engine's types and the game's: everything a scene file of the game may name (idempotent).
void RegisterAllTypes(TypeRegistry& registry);
}  // namespace tiptoe
