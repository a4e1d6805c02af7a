#pragma once
// The renderer's shader sources. Each is one text for both desktop OpenGL 3.3 core and OpenGL ES 3.0:
// only the header that ShaderHeader() puts in front differs (#version and a precision line).
#include <string>

namespace tiptoe::shaders {

/// "#version 330 core" or "#version 300 es" with the precision line.
std::string ShaderHeader(bool gles);

/// Most local lights (lamps) that reach one drawn object; the renderer keeps the strongest ones.
inline constexpr int kMaxLightsPerObject = 4;

// Colours in scene files and pictures are sRGB. The lit shader turns them into linear light, adds the
// lights up there, and writes sRGB again, so that half the light gives half the energy (not a darker,
// flatter mid-tone) and two lamps add up like real ones.
inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aTangent;
layout(location = 4) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform mat4 uLightViewProj;
uniform vec2 uTiling;
uniform vec4 uColor;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vTangent;
out vec2 vUv;
out vec4 vShadowPos;
out vec4 vAlbedo;
vec3 ToLinear(vec3 c) { return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c)); }
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vTangent = vec4(mat3(uModel) * aTangent.xyz, aTangent.w);
    vUv = aUv * uTiling;
    vShadowPos = uLightViewProj * world;
    vec4 tint = uColor * aColor;
    vAlbedo = vec4(ToLinear(tint.rgb), tint.a);
    gl_Position = uViewProj * world;
}
)";

// MAX_LIGHTS repeats kMaxLightsPerObject by hand, so the two change together. The tint arrives
// linear from kLitVertex; the picture is made linear here before they are multiplied.
// SunVisibility counts filter 0 and points past the map's sides or far end as lit, takes one
// sample for 1 and an N by N grid for N: with 3, half_ is 1, offsets run -1, 0, 1 texels and the
// sum is divided by 9. In LocalLight, window is 0.9375 at half the range and 0 at the full range.
// A cone value of -2 skips the spot test, since a cosine never goes below -1.
inline constexpr const char* kLitFragment = R"(
#define MAX_LIGHTS 4
in vec3 vWorld;
in vec3 vNormal;
in vec4 vTangent;
in vec2 vUv;
in vec4 vShadowPos;
in vec4 vAlbedo;
uniform sampler2D uTexture;
uniform sampler2D uNormalMap;
uniform sampler2DShadow uShadowMap;
uniform vec3 uToSun;
uniform vec3 uSunColor;   // linear
uniform vec3 uAmbient;    // linear
uniform float uShadowStrength;
uniform int uShadowFilter;
uniform float uShadowTexel;
uniform int uLightCount;
uniform vec4 uLightPosRange[MAX_LIGHTS];  // position, range
uniform vec4 uLightColor[MAX_LIGHTS];     // linear colour times intensity
uniform vec4 uLightSpot[MAX_LIGHTS];      // direction the light travels, cosine of the half cone (-2: all round)
out vec4 fragColor;

vec3 ToLinear(vec3 c) { return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c)); }
vec3 ToSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}

float SunVisibility(float bias) {
    if (uShadowFilter == 0) return 1.0;
    vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    if (uShadowFilter == 1) return texture(uShadowMap, vec3(p.xy, p.z - bias));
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

// A lamp's light falls off with the square of the distance and fades to nothing at its range.
vec3 LocalLight(int i, vec3 n) {
    vec3 toLight = uLightPosRange[i].xyz - vWorld;
    float d = length(toLight);
    vec3 l = toLight / max(d, 1e-4);
    float x = d / uLightPosRange[i].w;
    float window = clamp(1.0 - x * x * x * x, 0.0, 1.0);
    float falloff = window * window / (1.0 + d * d);
    float cone = 1.0;
    if (uLightSpot[i].w > -1.5) {
        float c = dot(-l, uLightSpot[i].xyz);
        cone = smoothstep(uLightSpot[i].w, mix(uLightSpot[i].w, 1.0, 0.25), c);
    }
    return uLightColor[i].rgb * (max(dot(n, l), 0.0) * falloff * cone);
}

void main() {
    vec4 picture = texture(uTexture, vUv);
    vec4 albedo = vAlbedo * vec4(ToLinear(picture.rgb), picture.a);
    vec3 n = normalize(vNormal);
    vec3 t = vTangent.xyz - n * dot(n, vTangent.xyz);
    if (dot(t, t) > 1e-8) {
        t = normalize(t);
        vec3 b = cross(n, t) * (vTangent.w < 0.0 ? -1.0 : 1.0);
        // 128 is straight up, so a flat map (128, 128, 255) leaves the normal exactly as it is.
        vec3 m = (texture(uNormalMap, vUv).xyz * 255.0 - 128.0) / 127.0;
        n = normalize(t * m.x + b * m.y + n * max(m.z, 0.05));
    }
    float ndl = max(dot(n, uToSun), 0.0);
    float bias = max(0.004 * (1.0 - ndl), 0.0008);
    // A face turned from the sun gets none of its light, shadowed or not: skip the shadow map there.
    float sun = ndl > 0.0 ? ndl * mix(1.0, SunVisibility(bias), uShadowStrength) : 0.0;
    // A little more ambient from above than from below keeps shapes readable in the shade.
    vec3 light = uAmbient * (0.8 + 0.2 * n.y) + uSunColor * sun;
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        if (i >= uLightCount) break;
        light += LocalLight(i, n);
    }
    fragColor = vec4(ToSrgb(albedo.rgb * light), albedo.a);
}
)";

// Needs the position alone, at the same location 0 as in kLitVertex, so one vertex layout can
// serve both. uViewProj holds the view the depth is wanted from.
inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * uModel * vec4(aPosition, 1.0); }
)";

// An empty main is enough: without a colour output, the fragment's depth is still written by the
// fixed part of the pipeline when depth writes are on.
inline constexpr const char* kDepthFragment = R"(
void main() {}
)";

// Maps positions counted from the top left with y down to clip space, where y goes up. With
// uScreen 1280 by 720, (0, 0) becomes (-1, 1) and (320, 180) becomes (-0.5, 0.5). Both parts of
// uScreen must be above zero, as they are divisors. z is always 0, so depth cannot tell which
// shape lies on top.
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

// The product is written as it is, without the linear light steps of kLitFragment. A white picture
// gives the plain vertex colour.
inline constexpr const char* kOverlayFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

}  // namespace tiptoe::shaders

namespace tiptoe::shaders {

// The copy of the 3D view's buffer into the window, with the edge filter: one triangle over the whole
// window (no vertex buffer; the corners come from gl_VertexID).
inline constexpr const char* kPresentVertex = R"(
out vec2 vUv;
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) * 4) - 1.0, float((gl_VertexID & 2) * 2) - 1.0);
    vUv = corner * 0.5 + 0.5;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// The edge filter: where the brightness of a pixel's four diagonal neighbours differs by more than a
// threshold, the edge's direction is found from them and the pixel takes the average of a few samples
// along that edge, so a stepped edge becomes a smooth ramp. Flat areas and faint detail are copied as
// they are. Brightness is taken from the stored (sRGB) values, as the eye sees steps. The view's buffer
// is sampled bilinearly, so the same draw also scales a smaller view up to the window.
inline constexpr const char* kPresentFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;  // one pixel of the view's buffer, in texture coordinates
out vec4 fragColor;

float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 At(vec2 uv) { return texture(uScene, uv).rgb; }

void main() {
    vec3 middle = At(vUv);
    float lm = Luma(middle);
    float nw = Luma(At(vUv + vec2(-1.0, 1.0) * uTexel));
    float ne = Luma(At(vUv + vec2(1.0, 1.0) * uTexel));
    float sw = Luma(At(vUv + vec2(-1.0, -1.0) * uTexel));
    float se = Luma(At(vUv + vec2(1.0, -1.0) * uTexel));
    float lowest = min(lm, min(min(nw, ne), min(sw, se)));
    float highest = max(lm, max(max(nw, ne), max(sw, se)));
    if (highest - lowest < max(1.0 / 16.0, highest * 0.125)) {
        fragColor = vec4(middle, 1.0);
        return;
    }
    // Across the edge the brightness changes most; along it, least. dir points along the edge.
    vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.25 * (1.0 / 8.0), 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
    vec3 near = 0.5 * (At(vUv - dir / 6.0) + At(vUv + dir / 6.0));
    vec3 wide = 0.5 * near + 0.25 * (At(vUv - dir * 0.5) + At(vUv + dir * 0.5));
    // The wider average can reach past the edge into other detail: keep it only when its brightness
    // stays within the neighbourhood's.
    float lw = Luma(wide);
    fragColor = vec4(lw < lowest || lw > highest ? near : wide, 1.0);
}
)";

}  // namespace tiptoe::shaders
