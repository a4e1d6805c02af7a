// Fuzz target: bytes as a scene file. Parses, preloads prefabs and builds it as the game does; when it
// loads, runs a few frames, copies every root and writes every field back as the script driver does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/fuzz/FuzzWorld.h"

using namespace tiptoe;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    fuzz::RegisterTypes();
    fuzz::ContentRoot();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    World world;
    world.Scenes().SetContentRoot(fuzz::ContentRoot());

    std::string error;
    auto doc = ParseScene("fuzz.json", text, error);
    if (!doc) {
        Log::Info(error);  // heard only when replaying with TIPTOE_FUZZ_VERBOSE
        return 0;
    }
    PreloadPrefabs(*doc->json, world.Scenes().Prefabs());
    std::vector<std::string> errors;
    if (!world.Scenes().LoadNow(*doc, errors)) return 0;

    world.Step(2);
    std::vector<GameObject*> roots;
    for (auto& root : world.Roots()) roots.push_back(root.get());
    for (GameObject* root : roots) world.Instantiate(*root);
    // Every field written back, as "print field" does.
    std::vector<GameObject*> stack(roots.begin(), roots.end());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        for (auto& c : o->Components()) {
            for (const TypeInfo* t = &c->Type(); t; t = t->base)
                for (auto& f : t->fields) (void)f.write(*c).dump();
        }
        for (auto& child : o->Children()) stack.push_back(child.get());
    }
    for (GameObject* root : roots) root->BroadcastMessage("Fire");
    world.Step(2);
    return 0;
}
