/*
 * Runs a fade-in routine each time the object is enabled; fading out pairs a cross-fade with a
 * delayed call that switches the object off.
 */
#include "game/ui/ImageFader.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Image.h"

namespace tiptoe {

void ImageFader::OnEnable() {
    StartRoutine(FadeIn());
}

Routine ImageFader::FadeIn() {
    if (img) img->CrossFadeAlpha(0.0f, 0.01f, false);
    // Outlasts the 0.01 second drop to transparent, so the fade to opaque starts from zero
    // opacity.
    co_await WaitSeconds{0.1f};
    if (img) img->CrossFadeAlpha(1.0f, 1.0f, false);
    co_await WaitSeconds{2.0f};
}

void ImageFader::FadeOut(float time) {
    // A new cross-fade replaces one still running from the fade-in.
    if (img) img->CrossFadeAlpha(0.0f, time, false);
    Invoke("InvokeDisableObject", time);
}

void ImageFader::InvokeDisableObject() {
    Object().SetActive(false);
}

void ImageFader::Register(TypeBuilder<ImageFader>& type) {
    type.Field("img", &ImageFader::img);
    type.Operation("FadeOut", &ImageFader::FadeOut);
    type.Operation("InvokeDisableObject", &ImageFader::InvokeDisableObject);
}

}  // namespace tiptoe
