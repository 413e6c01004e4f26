// The vector scroller's placement of its items each frame of a move: their
// place along the axis from the follower, shrinking and pulling in away from
// the centre, the cutting of text that crosses the region's edges, and their
// colour and alpha by distance, state, style and scroll type.
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ui/widgets/vector_scroller.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Turns the follower's offset into the position, size, visibility and colour of the items in the
// current list. SetOptionsPosition walks the list and PositionOption handles one item in a fixed
// order: raw position, scale and pull, ClipEdges, the writes to the object, then UpdateFade. The
// position p is passed along this chain, and ClipEdges may move it, so the later steps must use
// the changed value. Scale is the ramp behind both shrinking and fading. The follower and the fade
// counter are only read here.
constexpr float kCentreBand = 1.5f; // within it of the centre the scale is 1

// Colour a towards colour b by x, per channel, truncated.
FEColor Blend(const FEColor& a, const FEColor& b, float x) {
    // An x of 1 gives a and 0 gives b. With a channel of 200 in a, 100 in b and x 0.25, the result
    // is 50 + 75 = 125.
    auto mix = [x](s32 ca, s32 cb) { return s32(float(ca) * x + float(cb) * (1.0f - x)); };
    return FEColor(mix(a.b, b.b), mix(a.g, b.g), mix(a.r, b.r), mix(a.a, b.a));
}

// Sets the colour of every string of a group whose colour is not black (shadows keep theirs).
class FEngSetColorForStringOnly : public FEObjectCallback {
public:
    explicit FEngSetColorForStringOnly(const FEColor& colour) : mColour(colour) {}
    bool Callback(FEObject* object) override {
        if (object->mType != FE_String || object->mData == nullptr) return true;
        const FEColor c = FE::Object::GetObjectColor(object);
        if (c.r || c.g || c.b) FE::Object::SetColor(object, mColour);
        return true;
    }

private:
    FEColor mColour;
};

float AxisCentre(const FEObject* o, bool vertical) {
    float x = 0.0f, y = 0.0f;
    FE::Object::GetCenter(o, x, y);
    return vertical ? y : x;
}

} // namespace

// With centre 320 and size 400 the region runs from 120 to 520: p 220 gives (220 - 120) / 200 =
// 0.5 on the linear ramp and about 0.71 on the square-root one. A size of 0 never divides by zero,
// because any p off the centre returns 0 first and the centre itself returns 1.
float VectorScroller::Scale(float p, float centre, float size, bool linear) {
    const float half = size * 0.5f;
    if (p < centre - half || p > centre + half) return 0.0f;
    float r;
    if (p < centre - kCentreBand) r = (p - (centre - half)) / half;
    else if (p > centre + kCentreBand) r = ((centre + half) - p) / half;
    else return 1.0f;
    return linear ? r : std::sqrt(r);
}

void VectorScroller::SetOptionsPosition() {
    ++mPlacements;
    // Walks the list being shown, which need not be the scroller's own.
    for (ScrollOption* o = mCurrentList->GetHead(); o != mCurrentList->EndOfList(); o = o->GetNext()) PositionOption(o);
}

void VectorScroller::PositionOption(ScrollOption* option) {
    if (option == nullptr || option->mObject == nullptr) return;
    const bool vertical = IsVertical();
    // Text cut in an earlier pass is restored and measured again first. ClipEdges starts from the
    // full string and its width, so without this a text moving back into the region would stay
    // short.
    if (option->mKind == ScrollOption::kText && !vertical && option->mClipped) {
        option->ResetFengContents();
        option->GetSize();
        option->mClipped = false;
    }
    const float centre = GetRegionCentre();
    // PositionAlong is relative to the list; the follower's offset and the region's centre turn it
    // into a place on the screen.
    float p = option->PositionAlong(vertical) + mFollower.val + centre;
    float s = 1.0f;
    if (mStyleFlags & kScaleStyle) {
        s = Scale(p, centre, GetRegionSize(), true);
        // The cube keeps the pull small near the centre and strong at the edges. For a size of 40,
        // a scale of 0.5 pulls by 40 * 0.125 = 5 and a scale of 0 by the full 40. It is applied
        // towards the centre, closing the gaps that shrinking leaves.
        const float pull = option->SizeAlong(vertical) * (1.0f - s) * (1.0f - s) * (1.0f - s);
        p += p < centre ? pull : -pull;
    }
    ClipEdges(option, p);
    if (vertical)
        FE::Object::SetCenter(option->mObject, mRegionCentreX, p);
    else
        FE::Object::SetCenter(option->mObject, p, mRegionCentreY);
    if (mStyleFlags & kScaleStyle) {
        // The fade multiplies the scale only after position and pull are settled, so it changes
        // the size and not the place. At 3 of 9 frames a scale of 0.6 becomes 0.2. UpdateFade
        // receives this reduced value, so the colours fade with it.
        if (mFadingIn || mFadingOut) s *= mFadeCounter / mFadeLength;
        // Texts and widgets take the scale itself as their size, the other kinds their own size
        // times the scale.
        if (option->mKind == ScrollOption::kText || option->mKind == ScrollOption::kWidget)
            FE::Object::SetSize(option->mObject, s, s);
        else
            FE::Object::SetSize(option->mObject, option->mSizeX * s, option->mSizeY * s);
    }
    if (mFadeEnabled) UpdateFade(option, p, s);
}

// Shows or hides the item. For horizontal text it also cuts characters at the edge and moves p, so
// that the uncut side stays where it was.
void VectorScroller::ClipEdges(ScrollOption* option, float& p) {
    const bool vertical = IsVertical();
    const float centre = GetRegionCentre(), half = GetRegionSize() * 0.5f;
    if (option->mKind == ScrollOption::kText && !vertical) {
        auto* text = static_cast<TextOption*>(option);
        const float w = option->mSizeX;
        // Text must stay half a spacing inside the region. With centre 320, size 400 and spacing 5
        // the limits are 122.5 and 517.5.
        const float limitL = centre - half + mSpacing * 0.5f, limitR = centre + half - mSpacing * 0.5f;
        const float left = p - w * 0.5f, right = p + w * 0.5f;
        if (right < limitL || left > limitR) {
            option->Hide();
            return;
        }
        if (left >= limitL && right <= limitR) {
            option->Show();
            return;
        }
        char buffer[TextOption::kTextChars * 4] = {};
        // The buffer starts zeroed and its last byte is never written, so the copy stays
        // terminated however long the source is. A null source counts as an empty text.
        const char* source = option->GetTextString();
        std::strncpy(buffer, source ? source : "", sizeof buffer - 1);
        int length = int(std::strlen(buffer));
        auto width = [&]() {
            float ww = 0.0f, hh = 0.0f;
            FE::Object::GetSize(option->mObject, ww, hh);
            return ww;
        };
        if (left < limitL) {
            // Leading characters go until the left edge, the right one kept, reaches the limit.
            int dropped = 0;
            float cw = w;
            // Each shortened string is printed and measured again, because the width lost depends
            // on the character. The length check ends the loop even if the text never gets narrow
            // enough.
            while (right - cw < limitL && dropped < length) {
                ++dropped;
                text->PrintText(buffer + dropped);
                cw = width();
            }
            // The object is placed by its centre, so a narrower text needs a new one. Text of
            // width 60 at p 140 spans 110 to 170; cut to 45 for a limit of 122.5, its centre
            // becomes 170 - 22.5 = 147.5.
            p = right - cw * 0.5f;
        } else {
            float cw = w;
            while (left + cw > limitR && length > 0) {
                buffer[--length] = '\0';
                text->PrintText(buffer);
                cw = width();
            }
            p = left + cw * 0.5f;
        }
        // Tells the next PositionOption to restore the full text before measuring.
        option->mClipped = true;
        option->Show();
        return;
    }
    // Other items are judged by their centre alone, so they may stick out by up to half their size
    // before they are hidden.
    bool outside = p < centre - half || p > centre + half;
    if (mScrollType == kScrollType2 && !vertical && option->mKind == ScrollOption::kBookEnd) {
        float w = 0.0f, h = 0.0f;
        FE::Object::GetSize(option->mObject, w, h);
        // Horizontal book-ends of scroll type 2 must fit completely. In a region from 120 to 520,
        // one of width 60 at 140 starts at 110 and is hidden, although its centre is inside.
        outside = p - w * 0.5f < centre - half || p + w * 0.5f > centre + half;
    }
    outside ? option->Hide() : option->Show();
}

void VectorScroller::UpdateFade(ScrollOption* option, float p, float s) {
    if (option->mObject == nullptr || option->mObject->mData == nullptr) return;
    const bool vertical = IsVertical();
    const float centre = GetRegionCentre(), size = GetRegionSize();
    // With the scale style the scale already found is used again, including any fade in progress.
    // Otherwise three visible items use the square-root ramp, which stays brighter away from the
    // centre: 0.25 becomes 0.5.
    const float f = (mStyleFlags & kScaleStyle) ? s : Scale(p, centre, size, mVisibleCount != 3);
    const FEColor normal(mNormalColour), dim(mDimColour), highlight(mHighlightColour);
    FEColor c = normal;
    const bool currentOrPrevious = option == mCurrent || option == mPrevious;
    if (mScrollType == kScrollType2 && option->IsEnabled() && currentOrPrevious) {
        float g = 1.0f;
        if (mPrevious && mCurrent) {
            const ScrollOption* other = option == mCurrent ? mPrevious : mCurrent;
            // The ramp is as wide as the distance between the two options, so the highlight passes
            // from one to the other as they move. With the options 60 apart the half width is 30:
            // one lying 15 off the centre gets 0.5, and one 30 or more off gets the normal colour.
            if (other->mObject) g = Scale(p, centre, std::fabs(p - AxisCentre(other->mObject, vertical)), true);
        }
        c = Blend(highlight, normal, g);
    } else if (mScrollType == kScrollType2 && !option->IsEnabled()) {
        c = Blend(FEColor(kDisabledTint), dim, f);
    } else if (mStyleFlags & kCurrentOnlyStyle) {
        c = option == mCurrent ? Blend(normal, dim, f) : FEColor(s32(kOthersGrey), s32(kOthersGrey), s32(kOthersGrey), 0);
    }
    s32 alpha;
    // The order sets the priority: greyed options keep their fixed alpha whatever the style, then
    // comes the alpha style, then the highlight of scroll type 2. With normal.a 255 and dim.a 0,
    // an f of 0.5 gives 127.
    if (option->mGreyed) alpha = s32(kGreyedAlpha);
    else if (mStyleFlags & kAlphaStyle) alpha = std::clamp(s32(float(normal.a) * f + float(dim.a) * (1.0f - f)), 0, 255);
    else if (mScrollType == kScrollType2 && option == mCurrent && option->IsEnabled()) alpha = highlight.a;
    else alpha = normal.a;
    // Replaces the alpha left by the blends above, including the 0 given to the options that are
    // not current.
    c.a = alpha;

    if (option->mKind == ScrollOption::kText && (mStyleFlags & kStringColourStyle)) {
        auto* text = static_cast<TextOption*>(option);
        if (vertical) {
            // The object itself gets white with the alpha, and the chosen colour goes to the
            // strings inside it.
            FE::Object::SetColor(option->mObject, FEColor(255, 255, 255, alpha));
            if (option->mObject->mType == FE_Group) {
                FEngSetColorForStringOnly paint(c);
                static_cast<FEGroup*>(option->mObject)->ForAllChildren(&paint);
            }
            if (option->mSubKind == ScrollOption::kCarPartSubKind) {
                auto* part = static_cast<CarPartTextOption*>(option);
                // Measured again from the distance, because f may hold the square-root ramp or a
                // fade in progress.
                const float g = Scale(p, centre, size, true);
                const s32 markAlpha = std::clamp(s32(float(normal.a) * g + float(dim.a) * (1.0f - g)), 0, 255);
                for (auto [image, colour] : {std::pair{part->mLockImage, part->mLockColour},
                                             std::pair{part->mCheckImage, part->mCheckColour}}) {
                    if (image == nullptr || image->mData == nullptr) continue;
                    FEColor mark(colour);
                    // The current option's marks keep the alpha of their own colour; on the others
                    // it falls with the distance.
                    if (option != mCurrent) mark.a = markAlpha;
                    FE::Object::SetColor(image, mark);
                }
            }
        } else {
            FE::Object::SetColor(option->mObject, FEColor(255, 255, 255, 255));
            FE::Object::SetColor(text->mTextObject, c);
            if (text->mShowImage && text->mImage && text->mImage->mData) {
                // Only the alpha of the image changes, so its own colours survive each pass.
                FEColor own = FE::Object::GetObjectColor(text->mImage);
                own.a = (mStyleFlags & kAlphaStyle)
                            ? alpha
                            : std::clamp(s32(float(normal.a) * f + float(dim.a) * (1.0f - f)), 0, 255);
                FE::Object::SetColor(text->mImage, own);
            }
        }
        return;
    }
    FE::Object::SetColor(option->mObject, c);
}
