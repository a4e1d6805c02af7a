/*
 * Overwrites the look of lights and cameras and keeps the old values so they can be put back.
 * Apply and Restore form a pair guarded by one flag, and either does nothing when called twice in
 * a row. The saved lists hold references, not ownership, because a light or camera may disappear
 * between the two calls.
 */
#include "game/world/NightLook.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"

namespace tiptoe {

void NightLook::Apply() {
    // A second pass would save the night as the day: a sun of intensity 1 is saved as 1 and set to
    // 0.08, and a repeat would save 0.08.
    if (applied_) return;
    applied_ = true;
    World& world = GetWorld();
    for (Light* light : world.FindObjectsOfType<Light>()) {
        if (light->Object().IsChildOf(&Object())) continue;  // the level's own lamps
        if (!light->IsLamp()) {
            suns_.push_back({light, light->intensity, light->color, light->ambientColor});
            light->intensity = sunIntensity;
            light->color = sunColor;
            light->ambientColor = ambientColor;
        } else if (!houseLamps && light->Enabled()) {
            // Lamps that were already off are not recorded, so Restore does not switch them on.
            lampsSwitchedOff_.emplace_back(light);
            light->SetEnabled(false);
        }
    }
    // Inactive cameras too: the cut scenes look at the house through the same night.
    for (Camera* camera : world.FindObjectsOfType<Camera>(true)) {
        skies_.push_back({camera, camera->backgroundColor});
        camera->backgroundColor = skyColor;
    }
}

void NightLook::Restore() {
    if (!applied_) return;
    applied_ = false;
    for (const SunBefore& before : suns_) {
        // Get gives null for a light that no longer exists, and its saved values are dropped.
        if (Light* light = before.light.Get()) {
            light->intensity = before.intensity;
            light->color = before.color;
            light->ambientColor = before.ambient;
        }
    }
    for (const SkyBefore& before : skies_) {
        if (Camera* camera = before.camera.Get()) camera->backgroundColor = before.background;
    }
    for (const Ref<Light>& lamp : lampsSwitchedOff_) {
        if (Light* light = lamp.Get()) light->SetEnabled(true);
    }
    // Emptied so that a later Apply saves fresh values instead of adding to old ones.
    suns_.clear();
    skies_.clear();
    lampsSwitchedOff_.clear();
}

void NightLook::Register(TypeBuilder<NightLook>& type) {
    type.Field("sunIntensity", &NightLook::sunIntensity);
    type.Field("sunColor", &NightLook::sunColor);
    type.Field("ambientColor", &NightLook::ambientColor);
    type.Field("skyColor", &NightLook::skyColor);
    type.Field("houseLamps", &NightLook::houseLamps);
    type.Operation("Apply", &NightLook::Apply);
    type.Operation("Restore", &NightLook::Restore);
}

}  // namespace tiptoe
