// Scene-data readers for the render and UI components.
#include "engine/data/ComponentRegistry.h"
#include "engine/data/EngineComponents.h"
#include "engine/data/FieldReader.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFollow.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SplineFollower.h"
#include "engine/render/SplinePath.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/OperationRelay.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "engine/ui/WorldBar.h"
#include "engine/ui/WorldLabel.h"

namespace sp {

namespace {

// Each particle and each pixel of a text's texture is memory: a typo must not reach gigabytes.
constexpr double kMaxParticles = 65536;
// A text's pixel count grows with the square of its font size: doubling the size costs about four
// times the memory.
constexpr double kMaxFontSize = 512;  // reference pixels
// Counted in points, not numbers: 1024 points are 3072 entries in the flat list.
constexpr size_t kMaxSplinePoints = 1024;
// Both signs pass, so this one range serves coordinates as well as the follower's distance, speed
// and offsets.
constexpr Range kSplineUnits = Range::From(-1e5, 1e5);  // world units along or beside a path

// Works on the component's own reader, so in the data these fields sit beside "mesh" and not
// inside a nested material object. The material's current values are the fallbacks.
void ReadMaterial(FieldReader& f, Material& m) {
    m.colour = f.Color("colour", m.colour);
    m.pattern = f.String("pattern", m.pattern);
    m.emission = f.Vec3("emission", m.emission);
}

}  // namespace

void RegisterRenderComponents(ComponentRegistry& r) {
    r.Register<MeshRenderer>("MeshRenderer", [](MeshRenderer& m, FieldReader& f) {
        m.mesh = f.String("mesh");
        ReadMaterial(f, m.material);
        // The flags fall back to literals, not to the member's current value, so changing a
        // default in the class has no effect on loaded scenes; change it here.
        m.castShadows = f.Bool("castShadows", true);
        m.receiveShadows = f.Bool("receiveShadows", true);
        m.visible = f.Bool("visible", true);
    });
    r.Register<LineRenderer>("LineRenderer", [](LineRenderer& l, FieldReader& f) {
        l.width = f.Float("width", l.width);
        l.colour = f.Color("colour", l.colour);
        l.useWorldSpace = f.Bool("useWorldSpace", true);
        l.loop = f.Bool("loop", false);
    });
    r.Register<SplinePath>("SplinePath", [](SplinePath& p, FieldReader& f) {
        // World positions as a flat list: x, y, z of each control point in order.
        std::vector<float> flat = f.FloatArray("points");
        // Six numbers pass as two points; seven fail the division by three, and three make only
        // one point. An empty list divides evenly but fails the minimum of two.
        f.Require(flat.size() % 3 == 0 && flat.size() / 3 >= 2 && flat.size() / 3 <= kMaxSplinePoints,
                  "points", "x, y, z of 2 to " + std::to_string(kMaxSplinePoints) + " control points");
        // Each coordinate is tested on its own, but the message names the whole list.
        for (float v : flat) f.Require(kSplineUnits.Contains(v), "points", "coordinates within 100000 units");
        const bool closed = f.Bool("closed", false);
        // A check ends here, after "closed" has been read as well, so that field is covered too
        // while the path itself stays unchanged.
        if (f.checking()) return;
        std::vector<glm::vec3> points;
        // Testing i + 2 keeps all three reads inside the list for any length: seven numbers would
        // give two points and leave the last one over.
        for (size_t i = 0; i + 2 < flat.size(); i += 3)
            points.emplace_back(flat[i], flat[i + 1], flat[i + 2]);
        p.SetPoints(std::move(points));
        p.SetClosed(closed);
    });
    r.Register<SplineFollower>("SplineFollower", [](SplineFollower& s, FieldReader& f) {
        // Object references are written into the member passed in, whereas the plain fields return
        // a value to assign.
        f.ObjectRef("path", s.path);
        s.distance = f.Float("distance", 0, kSplineUnits);
        s.speed = f.Float("speed", 0, kSplineUnits);
        s.lateralOffset = f.Float("lateralOffset", 0, kSplineUnits);
        s.heightOffset = f.Float("heightOffset", 0, kSplineUnits);
        s.follow = f.Bool("follow", true);
        s.faceAlongPath = f.Bool("faceAlongPath", true);
    });
    r.Register<ParticleSystem>("ParticleSystem", [](ParticleSystem& p, FieldReader& f) {
        // A reference, not a copy: the assignments below must land in the component's own
        // settings.
        ParticleSettings& s = p.settings;
        s.duration = f.Float("duration", s.duration, Range::Above(0, 3600));
        s.looping = f.Bool("looping", s.looping);
        s.playOnAwake = f.Bool("playOnAwake", s.playOnAwake);
        s.rate = f.Float("rate", s.rate, Range::From(0, kMaxParticles));
        // Zero is allowed, for a system that emits by rate alone; in the same way a rate of zero
        // leaves only the burst.
        s.burstCount = f.Int("burstCount", s.burstCount, Range::From(0, kMaxParticles));
        s.lifetime = f.Float("lifetime", s.lifetime, Range::Above(0, 3600));
        s.startSpeed = f.Float("startSpeed", s.startSpeed);
        s.speedSpread = f.Float("speedSpread", s.speedSpread);
        s.startSize = f.Float("startSize", s.startSize);
        s.endSizeScale = f.Float("endSizeScale", s.endSizeScale);
        s.colour = f.Color("colour", s.colour);
        s.fadeOut = f.Bool("fadeOut", s.fadeOut);
        s.gravity = f.Float("gravity", s.gravity);
        s.shapeRadius = f.Float("shapeRadius", s.shapeRadius);
        s.spreadAngle = f.Float("spreadAngle", s.spreadAngle);
        // Starts at 1, so a system has room for at least one particle. Rate and burstCount are
        // limited separately and not compared with this: a burst of 500 with maxParticles 100
        // passes the reader.
        s.maxParticles = f.Int("maxParticles", s.maxParticles, Range::From(1, kMaxParticles));
    });
    r.Register<Camera>("Camera", [](Camera& c, FieldReader& f) {
        // The limit stays below 180 degrees, where the tangent of half the angle, which a
        // perspective projection needs, has no finite value.
        c.fieldOfView = f.Float("fieldOfView", c.fieldOfView, Range::Above(0, 179));
        c.keepWidthBelowAspect = f.Float("keepWidthBelowAspect", c.keepWidthBelowAspect, Range::From(0, 16));
        c.nearClip = f.Float("nearClip", c.nearClip, Range::Above(0, 1e5));
        c.farClip = f.Float("farClip", c.farClip, Range::Above(0, 1e6));
        // The two ranges alone would accept a near plane of 10 with a far plane of 5, so the pair
        // is compared once both are read. Equal distances are refused too, since a perspective
        // projection divides by their difference. Fallbacks count as well: giving only nearClip
        // can fail against the default farClip.
        f.Require(c.farClip > c.nearClip, "farClip", "a distance beyond nearClip");
        c.gradientTop = f.Color("gradientTop", c.gradientTop);
        c.gradientBottom = f.Color("gradientBottom", c.gradientBottom);
        c.clearColour = f.Color("clearColour", c.clearColour);
    });
    r.Register<CameraFollow>("CameraFollow", [](CameraFollow& c, FieldReader& f) {
        // The target may be left out, and followTag then falls back to an empty string, so neither
        // has to appear in the data.
        f.OptionalObjectRef("target", c.target);
        c.followTag = f.String("followTag", "");
        c.offset = f.Vec3("offset");
        c.smoothing = f.Float("smoothing", c.smoothing);
        c.aimAlongOffset = f.Bool("aimAlongOffset", c.aimAlongOffset);
    });
}

void RegisterUiComponents(ComponentRegistry& r) {
    r.Register<Canvas>("Canvas", [](Canvas& c, FieldReader& f) {
        c.referenceResolution = f.Vec2("referenceResolution", c.referenceResolution);
        c.matchWidthOrHeight = f.Float("matchWidthOrHeight", c.matchWidthOrHeight);
        c.sortOrder = f.Int("sortOrder", c.sortOrder);
    });
    r.Register<UiRect>("UiRect", [](UiRect& u, FieldReader& f) {
        u.anchorMin = f.Vec2("anchorMin", u.anchorMin);
        u.anchorMax = f.Vec2("anchorMax", u.anchorMax);
        u.pivot = f.Vec2("pivot", u.pivot);
        u.anchoredPosition = f.Vec2("anchoredPosition", u.anchoredPosition);
        u.sizeDelta = f.Vec2("sizeDelta", u.sizeDelta);
    });
    r.Register<UiText>("UiText", [](UiText& t, FieldReader& f) {
        t.text = f.String("text", "");
        t.fontSize = f.Float("fontSize", t.fontSize, Range::Above(0, kMaxFontSize));
        t.colour = f.Color("colour", t.colour);
        // The position of the name is cast straight to TextAlignment, so this list must keep the
        // order of the enum. "middleRight" is at position 5, for example, and must be the
        // enumerator with that value. The fallback goes the other way, from enumerator to
        // position.
        t.alignment = static_cast<TextAlignment>(
            f.Choice("alignment",
                     {"upperLeft", "upperCenter", "upperRight", "middleLeft", "middleCenter", "middleRight",
                      "lowerLeft", "lowerCenter", "lowerRight"},
                     static_cast<int>(TextAlignment::MiddleCenter)));
        t.richText = f.Bool("richText", true);
        // Off unless asked for, while UiImage below has it on: a text must opt in to raycasts and
        // an image must opt out.
        t.raycastTarget = f.Bool("raycastTarget", false);
    });
    r.Register<UiImage>("UiImage", [](UiImage& i, FieldReader& f) {
        i.sprite = f.String("sprite", "");
        i.colour = f.Color("colour", i.colour);
        // Cast by position like the alignment above, so a new fill method needs the same place in
        // this list and in the enum. The fallback 0 is "none".
        i.fillMethod =
            static_cast<FillMethod>(f.Choice("fillMethod", {"none", "horizontal", "vertical", "radial"}, 0));
        // This setter is not behind f.checking(), unlike SetPoints for the spline, so it runs
        // during a check too and must not reach beyond the component. The same goes for SetAlpha
        // and SetFill below.
        i.SetFillAmount(f.Float("fillAmount", 1));
        i.raycastTarget = f.Bool("raycastTarget", true);
    });
    r.Register<CanvasGroup>("CanvasGroup", [](CanvasGroup& g, FieldReader& f) {
        g.SetAlpha(f.Float("alpha", 1));
        g.interactable = f.Bool("interactable", true);
        g.blocksRaycasts = f.Bool("blocksRaycasts", true);
    });
    r.Register<UiButton>("UiButton", [](UiButton& b, FieldReader& f) { b.binding = f.String("binding"); });
    r.Register<OperationRelay>("OperationRelay", [](OperationRelay& o, FieldReader& f) {
        o.operation = f.String("operation");
        f.OptionalObjectRef("target", o.target);
        o.targetOperation = f.String("targetOperation", "");
        // Both lists may be left out, as may the target, so a relay can do with just its operation
        // name.
        f.OptionalObjectRefArray("show", o.show);
        f.OptionalObjectRefArray("hide", o.hide);
    });
    r.Register<WorldLabel>("WorldLabel", [](WorldLabel& w, FieldReader& f) {
        f.OptionalObjectRef("target", w.target);
        w.offset = f.Vec3("offset", w.offset);
        w.text = f.String("text", "");
        w.colour = f.Color("colour", w.colour);
        w.size = f.Float("size", w.size);
        w.icon = f.String("icon", "");
        w.iconColour = f.Color("iconColour", w.iconColour);
    });
    r.Register<WorldBar>("WorldBar", [](WorldBar& w, FieldReader& f) {
        f.OptionalObjectRef("target", w.target);
        w.offset = f.Vec3("offset", w.offset);
        w.fillColour = f.Color("fillColour", w.fillColour);
        w.backColour = f.Color("backColour", w.backColour);
        w.size = f.Vec2("size", w.size);
        // A bar without "fill" starts empty, whereas an image without "fillAmount" starts full.
        w.SetFill(f.Float("fill", 0));
    });
}

}  // namespace sp
