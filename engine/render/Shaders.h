#pragma once
// The renderer's shader sources. Each is one text for both desktop OpenGL 3.3 core and OpenGL ES 3.0:
// only the header that ShaderHeader() puts in front differs (#version and a precision line).
#include <string>

namespace tiptoe::shaders {

/// "#version 330 core" or "#version 300 es" with the precision line.
std::string ShaderHeader(bool gles);

inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform mat4 uLightViewProj;
uniform vec2 uTiling;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadowPos;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uTiling;
    vShadowPos = uLightViewProj * world;
    gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kLitFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadowPos;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform int uShadowFilter;
uniform float uShadowTexel;
out vec4 fragColor;

float SunVisibility(float bias) {
    if (uShadowFilter == 0) return 1.0;
    vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float lit = 0.0;
    float half_ = float(uShadowFilter - 1) * 0.5;
    for (int i = 0; i < uShadowFilter; ++i) {
        for (int j = 0; j < uShadowFilter; ++j) {
            vec2 offset = (vec2(float(i), float(j)) - half_) * uShadowTexel;
            lit += texture(uShadowMap, vec3(p.xy + offset, p.z - bias));
        }
    }
    return lit / float(uShadowFilter * uShadowFilter);
}

void main() {
    vec4 albedo = uColor * texture(uTexture, vUv);
    vec3 n = normalize(vNormal);
    float ndl = max(dot(n, uToSun), 0.0);
    float bias = max(0.004 * (1.0 - ndl), 0.0008);
    float sun = ndl * mix(1.0, SunVisibility(bias), uShadowStrength);
    // A little more ambient from above than from below keeps shapes readable in the shade.
    vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
    fragColor = vec4(albedo.rgb * (ambient + uSunColor * sun), albedo.a);
}
)";

inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * uModel * vec4(aPosition, 1.0); }
)";

inline constexpr const char* kDepthFragment = R"(
void main() {}
)";

inline constexpr const char* kOverlayVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

inline constexpr const char* kOverlayFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

}  // namespace tiptoe::shaders
