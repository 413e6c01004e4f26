// The navigator's cookie trail: a cookie dropped every few metres as it
// advances, queries of points and segments against the trail, and the trail
// interpolated at the car's own place (the occluded position).
#include "foundation/memory/heap.h"
#include "sim/iface/ai_calls.h"
#include "sim/iface/body.h"
#include "world/roads/road_nav.h"
#include "world/roads/road_nav_internal.h"

#include <algorithm>
#include <cmath>
#include <new>

using namespace roadnav;

namespace {

// Records the navigator's path as a row of cookies, each holding a centre, two edges and a forward
// direction, and places the car on that row. UpdateCookieTrail adds cookies at the navigator's end
// while UpdateOccludedPosition moves fOccludedCookieIndex and fLookAheadCookie along behind it.
// Both indices count from the oldest cookie, so they must shift whenever a full trail drops one
// and return to zero when it is cleared. The point and segment queries start from the occluded
// index to leave out what the car has passed.
constexpr float kJumpBack = -0.99f;    // metres along the newest cookie that count as going back
constexpr float kMaxHeightGap = 5.0f;  // a point further above or below a cookie is off the trail
constexpr float kLookAhead = 3.0f;

Vector2 Lerp2(const Vector2& a, const Vector2& b, float s) { return Vector2{a.x + s * (b.x - a.x), a.y + s * (b.y - a.y)}; }

Vector2 Unit2(const Vector2& a) {
    // Coincident points give a zero vector here instead of a division by zero.
    const float l = Length2(a);
    return l > 0.0f ? Vector2{a.x / l, a.y / l} : Vector2{0.0f, 0.0f};
}

// cross(point - centre, forward) in x, z: the point's lateral place at the cookie.
float Lateral(const NavCookie& c, const Vector2& p) { return Cross2(Sub2(p, XZ(c.fCentre)), c.fForward); }

} // namespace

void WRoadNav::SetCookieTrail(bool on) {
    // The trail is allocated the first time it is switched on. Switching off keeps it and its
    // cookies, and switching on again uses the same one.
    if (on && fCookieTrail == nullptr) {
        void* memory = bMalloc(int(sizeof(NavCookieTrail)), 0);
        fCookieTrail = new (memory) NavCookieTrail();
    }
    fTrailRestarted = true;
    fLookAheadCookie = 0;
    fCookieTrailOn = on;
}

void WRoadNav::SetCookieTrail(NavCookieTrail* trail) {
    fLookAheadCookie = 0;
    fTrailRestarted = true;
    fCookieTrail = trail;
    // Passing null turns the trail off.
    fCookieTrailOn = trail != nullptr;
}

void WRoadNav::ClearCookieTrail() {
    if (fCookieTrail != nullptr) fCookieTrail->Clear();
    fTrailRestarted = true;
    fLookAheadCookie = 0;
    fOccludedCookieIndex = 0;
}

void WRoadNav::ResetCookieTrail() {
    ClearCookieTrail();
    // On the emptied trail this drops a cookie at once, provided the navigator is valid and the
    // trail is on.
    UpdateCookieTrail(kCookieSpacing);
}

void WRoadNav::DropCookie(float spacing) {
    NavCookie c;
    c.fLeft = XZ(fLeftPosition);
    c.fRight = XZ(fRightPosition);
    const Vector2 across = Sub2(c.fRight, c.fLeft);
    // Forward is the edge-to-edge line turned a quarter: left (-2, 0) and right (2, 0) give across
    // (4, 0) and forward (0, 1). It therefore follows the edges, not the spline's tangent.
    c.fForward = Unit2(Vector2{-across.y, across.x});
    c.fSpacing = spacing;
    c.fCurvature = fCurvature;
    c.fCentre = fPosition;
    // Edge offsets are measured from the path's centre, which need not lie midway between the
    // edges.
    c.fLeftOffset = Cross2(Sub2(c.fLeft, XZ(fPosition)), c.fForward);
    c.fRightOffset = Cross2(Sub2(c.fRight, XZ(fPosition)), c.fForward);
    c.SetSegmentParameter(fSegmentParam);
    c.SetSegment(fSegmentInd, fHeadingEnd);
    // Gives the occluded cookie a value before the car has first been placed on the trail.
    if (fCookieTrail->Count() == 0) fOccludedCookie = c;
    // The oldest cookie is about to fall out: the indices into the trail move down with the others.
    if (fCookieTrail->IsFull()) {
        fOccludedCookieIndex = std::max(fOccludedCookieIndex - 1, 0);
        fLookAheadCookie = std::max(fLookAheadCookie - 1, 0);
    }
    fCookieTrail->AddNew(c);
}

void WRoadNav::UpdateCookieTrail(float spacing) {
    if (!fValid || !TrailOn()) return;
    if (fCookieTrail->Count() == 0) {
        DropCookie(0.0f);
        return;
    }
    const NavCookie& n = fCookieTrail->Newest();
    const float centre = VLength(VSub(fPosition, n.fCentre));
    // The largest move of centre or either edge counts, so on a bend the outer edge can call for a
    // cookie first: centre 2 m and outer edge 3.1 m pass a spacing of 3.
    const float gap =
        std::max({centre, Length2(Sub2(n.fLeft, XZ(fLeftPosition))), Length2(Sub2(n.fRight, XZ(fRightPosition)))});
    if (gap < spacing) return;
    // Gone back along the trail: it starts again here.
    if (Dot2(Sub2(XZ(fPosition), XZ(n.fCentre)), n.fForward) < kJumpBack) ClearCookieTrail();
    DropCookie(centre);
}

// Returns the first cookie beyond the point, or -1 when the point has passed them all. With
// cookies at 0, 3 and 6 along a line, a point at 4 gives index 2 and a point at 7 gives -1.
int WRoadNav::ClosestCookieAhead(const Vector3& point, const NavCookie* cookies, int count) const {
    if (count <= 0 || (cookies == nullptr && fCookieTrail == nullptr)) return -1;
    if (cookies == nullptr) count = std::min(count, fCookieTrail->Count());
    int taken = -1;
    float takenD = 0.0f, previousA = 0.0f;
    for (int i = 0; i < count; ++i) {
        const NavCookie& c = cookies != nullptr ? cookies[i] : fCookieTrail->NthOldest(i);
        const Vector2 d = Sub2(XZ(point), XZ(c.fCentre));
        const float a = Dot2(d, c.fForward);
        const float d2 = Dot2(d, d);
        if (i == 0) {
            // A point behind the oldest cookie has no earlier one to compare with, so that cookie
            // is taken directly.
            if (a < 0.0f) taken = 0, takenD = d2;
        } else if ((a < 0.0f) != (previousA < 0.0f) && (taken < 0 || d2 < takenD)) {
            taken = i, takenD = d2;
        }
        previousA = a;
    }
    return taken;
}

bool WRoadNav::IsPointInCookieTrail(const Vector3& point, float margin) const {
    if (fCookieTrail == nullptr || fCookieTrail->Count() == 0) return false;
    const int i = ClosestCookieAhead(point, nullptr, fCookieTrail->Count());
    // A cookie before the occluded index lies behind the car and does not count.
    if (i < fOccludedCookieIndex || i < 0) return false;
    const NavCookie& c = fCookieTrail->NthOldest(i);
    if (std::fabs(point.y - c.fCentre.y) > kMaxHeightGap) return false;
    const float lateral = Lateral(c, XZ(point));
    return lateral >= c.fLeftOffset - margin && lateral <= c.fRightOffset + margin;
}

bool WRoadNav::IsSegmentInCookieTrail(int segment, bool whole) const {
    if (fCookieTrail == nullptr) return false;
    // The whole trail is searched on request, otherwise just the part from the car's place onward.
    for (int i = whole ? 0 : fOccludedCookieIndex; i < fCookieTrail->Count(); ++i)
        if (fCookieTrail->NthOldest(i).GetSegment() == segment) return true;
    return false;
}

void WRoadNav::UpdateOccludedPosition(bool, bool) {
    if (fVehicle == nullptr || Sim::gAICalls.mVehicleBody == nullptr) return;
    const IBody* body = Sim::gAICalls.mVehicleBody(fVehicle);
    if (body == nullptr) return;
    UMath::Matrix4 m;
    body->GetTransform(m);
    // The translation row of the body's transform is the car's place.
    UpdateOccludedPosition(Vector3{m.v3.x, m.v3.y, m.v3.z});
}

void WRoadNav::UpdateOccludedPosition(const Vector3& carPosition) {
    if (!TrailOn() || fCookieTrail->Count() == 0) return;
    const NavCookieTrail& trail = *fCookieTrail;
    const Vector2 p = XZ(carPosition);
    const bool traffic = fNavType == kTypeTraffic;
    float tolerance = 2.0f;
    const float cap = traffic ? 4.0f : 8.0f, slack = traffic ? 1.5f : 1.0f;
    float last = 0.0f;
    // A different trail may have been set since the last call, and it can be shorter than the
    // index.
    fOccludedCookieIndex = std::clamp(fOccludedCookieIndex, 0, trail.Count() - 1);
    // The search starts at the last place and goes forward, so the car's place does not slip back
    // along the trail.
    for (int i = fOccludedCookieIndex; i < trail.Count(); ++i) {
        const NavCookie& c = trail.NthOldest(i);
        const float a = Dot2(Sub2(p, XZ(c.fCentre)), c.fForward);
        if (a >= 0.0f) {
            last = a;
            fOccludedCookieIndex = i;
            const float lateral = Lateral(c, p);
            const float over = std::max(lateral - c.fRightOffset, c.fLeftOffset - lateral);
            // A car near or past an edge searches further ahead. Lateral 3 against a right offset
            // of 2 is 1 over, so with slack 1 the tolerance grows from 2 to 6, up to the cap.
            tolerance = std::min(cap, tolerance + 2.0f * std::max(slack + over, 0.0f));
        }
        if (a < -tolerance) break;
    }
    const NavCookie& c0 = trail.NthOldest(fOccludedCookieIndex);
    if (fOccludedCookieIndex + 1 < trail.Count()) {
        const NavCookie& c1 = trail.NthOldest(fOccludedCookieIndex + 1);
        const float b = std::fabs(Dot2(Sub2(p, XZ(c1.fCentre)), c0.fForward));
        // Share of the way to the next cookie: 1 m past this one and 2 m short of the next gives
        // 1/3. If none was passed, last is 0 and the result stays on c0.
        const float s = last + b > 0.001f ? last / (last + b) : 0.0f;
        NavCookie o = c0;
        o.fLeft = Lerp2(c0.fLeft, c1.fLeft, s);
        o.fRight = Lerp2(c0.fRight, c1.fRight, s);
        o.fForward = Unit2(Lerp2(c0.fForward, c1.fForward, s));
        o.fCentre = VLerp(c0.fCentre, c1.fCentre, s);
        o.fLeftOffset = c0.fLeftOffset + s * (c1.fLeftOffset - c0.fLeftOffset);
        o.fRightOffset = c0.fRightOffset + s * (c1.fRightOffset - c0.fRightOffset);
        if (c0.GetSegment() == c1.GetSegment()) {
            o.SetSegmentParameter(c0.GetSegmentParameter() + s * (c1.GetSegmentParameter() - c0.GetSegmentParameter()));
        } else {
            const float l0 = WRoadNetwork::GetSegment(c0.GetSegment()).GetLength();
            const float l1 = WRoadNetwork::GetSegment(c1.GetSegment()).GetLength();
            const float r0 = l0 * (1.0f - c0.GetSegmentParameter()), r1 = l1 * c1.GetSegmentParameter();
            // The share at which the node between the segments is reached. With 2 m left on a 20 m
            // segment and 1 m done on the next, f is 2/3; s = 0.5 then lies 0.5 m before the node,
            // parameter 0.975.
            const float f = r0 + r1 > 0.0f ? r0 / (r0 + r1) : 0.0f;
            const float past = (s - f) * (r0 + r1); // metres past the node between them
            if (s < f) {
                o.SetSegmentParameter(l0 > 0.0f ? 1.0f + past / l0 : 1.0f);
            } else {
                o.SetSegment(c1.GetSegment(), c1.GetHeadingEnd());
                o.SetSegmentParameter(l1 > 0.0f ? past / l1 : 0.0f);
            }
        }
        fOccludedCookie = o;
    } else {
        // Past the newest cookie there is nothing to blend with, so it is pushed ahead by the
        // metres driven beyond it; segment, parameter and height stay.
        NavCookie o = c0;
        const Vector2 push{c0.fForward.x * last, c0.fForward.y * last};
        o.fLeft = Vector2{c0.fLeft.x + push.x, c0.fLeft.y + push.y};
        o.fRight = Vector2{c0.fRight.x + push.x, c0.fRight.y + push.y};
        o.fCentre.x += push.x;
        o.fCentre.z += push.y;
        fOccludedCookie = o;
    }
    const float lateral = Lateral(fOccludedCookie, p);
    // Zero when the car's side just touches an edge and positive beyond it: with a half width of
    // 1, a centre 0.5 m inside gives 0.5.
    fOffRoadDistance = fVehicleHalfWidth + std::max(lateral - fOccludedCookie.fRightOffset,
                                                    fOccludedCookie.fLeftOffset - lateral);
    // Skips cookies less than 3 m ahead of the car. The index can end at Count(), one past the
    // newest, so it must be checked before use.
    while (fLookAheadCookie < trail.Count() &&
           Dot2(Sub2(XZ(trail.NthOldest(fLookAheadCookie).fCentre), p), trail.NthOldest(fLookAheadCookie).fForward) <
               kLookAhead)
        ++fLookAheadCookie;
}
