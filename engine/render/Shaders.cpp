/*
 * Picks the GLSL version line, which must open a shader's text.
 */
#include "engine/render/Shaders.h"

namespace tiptoe::shaders {

std::string ShaderHeader(bool gles) {
    return gles ? "#version 300 es\nprecision highp float; precision highp sampler2DShadow;\n" : "#version 330 core\n";
}

}  // namespace tiptoe::shaders
