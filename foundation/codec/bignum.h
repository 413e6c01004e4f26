// Fixed-size unsigned integers for the data signature: Bits bits in limbs of
// type Limb (least significant first), arithmetic in Wide intermediates. Every
// result is reduced modulo 2^Bits. All numbers live on the stack.
#pragma once
#include <cstdint>
#include <cstring>

// Does unsigned arithmetic on a fixed array of limbs, with ExpMod as its largest operation. ExpMod
// squares and multiplies with Mul and reduces each product with Mod, which takes the remainder
// from DoDivision. Mul drops whatever exceeds the limbs, so modular powers are right only if the
// base and the modulus fill at most half the width. Limb and Wide must be unsigned, and Wide at
// least twice as wide as Limb, since products, carries and borrows are formed in it.
template <int Bits, class Limb, class Wide>
class BigNum {
public:
    static constexpr int kLimbBits = static_cast<int>(sizeof(Limb) * 8);
    static constexpr int kLimbs = (Bits + kLimbBits - 1) / kLimbBits;
    static constexpr Wide kBase = Wide(1) << kLimbBits;

    BigNum() { Set(0ul); }
    // Least significant byte first; bytes beyond the number's width are ignored.
    BigNum(const unsigned char* bytes, int n) {
        Set(0ul);
        int limit = kLimbs * static_cast<int>(sizeof(Limb));
        for (int i = 0; i < n && i < limit; ++i)
            mLimbs[i / sizeof(Limb)] |= static_cast<Limb>(Wide(bytes[i]) << (8 * (i % sizeof(Limb))));
    }

    void Store(unsigned char* bytes, int n) const {
        for (int i = 0; i < n; ++i) {
            int limb = i / static_cast<int>(sizeof(Limb));
            bytes[i] = limb < kLimbs ? static_cast<unsigned char>(mLimbs[limb] >> (8 * (i % sizeof(Limb)))) : 0;
        }
    }
    void Set(unsigned long v) {
        std::memset(mLimbs, 0, sizeof mLimbs);
        for (int i = 0; i < kLimbs && v; ++i) {
            mLimbs[i] = static_cast<Limb>(v);
            // A 64-bit limb has already taken all of v, and C++ leaves a shift by the full width
            // undefined.
            v = kLimbBits < 64 ? v >> kLimbBits : 0;
        }
    }
    void Set(const BigNum& o) { std::memcpy(mLimbs, o.mLimbs, sizeof mLimbs); }

    int Compare(const BigNum& o) const {
        for (int i = kLimbs - 1; i >= 0; --i)
            if (mLimbs[i] != o.mLimbs[i]) return mLimbs[i] < o.mLimbs[i] ? -1 : 1;
        return 0;
    }
    bool IsBitSet(int bit) const {
        if (bit < 0 || bit >= kLimbs * kLimbBits) return false;
        return (mLimbs[bit / kLimbBits] >> (bit % kLimbBits)) & 1;
    }
    int GetLimbsUsed() const {
        for (int i = kLimbs - 1; i > 0; --i)
            if (mLimbs[i]) return i + 1;
        return 1;
    }
    Limb GetLimb(int i) const { return mLimbs[i]; }

    void Mul(Limb m) {
        if (m == 1) return;
        Wide carry = 0;
        for (int i = 0; i < kLimbs; ++i) {
            Wide t = Wide(mLimbs[i]) * m + carry;
            mLimbs[i] = static_cast<Limb>(t);
            carry = t >> kLimbBits;
        }
    }
    // Schoolbook product, truncated to kLimbs limbs.
    void Mul(const BigNum& o) {
        // Built apart from the operands, because o may be this number itself, as when ExpMod
        // squares power.
        Limb result[kLimbs] = {};
        int used = GetLimbsUsed(), otherUsed = o.GetLimbsUsed();
        for (int i = 0; i < used; ++i) {
            Wide carry = 0;
            for (int j = 0; j < otherUsed && i + j < kLimbs; ++j) {
                // Cannot overflow a Wide of twice the limb's bits: with M the largest limb, the
                // sum is at most M*M + 2M, one less than (M + 1) squared.
                Wide t = Wide(mLimbs[i]) * o.mLimbs[j] + result[i + j] + carry;
                result[i + j] = static_cast<Limb>(t);
                carry = t >> kLimbBits;
            }
            // Earlier rows stop one limb short of this one, so the carry is stored, not added.
            if (i + otherUsed < kLimbs) result[i + otherUsed] = static_cast<Limb>(carry);
        }
        std::memcpy(mLimbs, result, sizeof mLimbs);
    }
    // The caller ensures o <= this.
    void Sub(const BigNum& o) {
        Wide borrow = 0;
        for (int i = 0; i < kLimbs; ++i) {
            // A negative difference wraps and sets the bits above the limb, so the bit at
            // kLimbBits is the next borrow: 0 - 1 leaves a limb of all ones and a borrow of 1.
            Wide t = Wide(mLimbs[i]) - o.mLimbs[i] - borrow;
            mLimbs[i] = static_cast<Limb>(t);
            borrow = (t >> kLimbBits) & 1;
        }
    }
    void ShiftDown(int k) {
        for (int i = 0; i < kLimbs; ++i) mLimbs[i] = i + k < kLimbs ? mLimbs[i + k] : 0;
    }
    void ShiftUpOne(Limb v) {
        for (int i = kLimbs - 1; i > 0; --i) mLimbs[i] = mLimbs[i - 1];
        mLimbs[0] = v;
    }

    // Division by one limb, from the top limb down. d must not be 0.
    static void DoDivision(const BigNum& a, Limb d, BigNum& quotient, Limb& remainder) {
        Wide r = 0;
        BigNum q;
        for (int i = kLimbs - 1; i >= 0; --i) {
            // r stays below d, so the quotient fits in one limb.
            Wide cur = (r << kLimbBits) | a.mLimbs[i];
            q.mLimbs[i] = static_cast<Limb>(cur / d);
            r = cur % d;
        }
        quotient.Set(q);
        remainder = static_cast<Limb>(r);
    }
    // Long division (b not 0): both operands are scaled so that the divisor's
    // top limb has its high bit set; quotient limbs are estimated from the top
    // two limbs of the running remainder and corrected downward.
    static void DoDivision(const BigNum& a, const BigNum& b, BigNum& quotient, BigNum& remainder) {
        if (a.Compare(b) < 0) {
            // Written before a is copied, so quotient must not be the same object as a; Mod passes
            // locals.
            quotient.Set(0ul);
            remainder.Set(a);
            return;
        }
        const int n = b.GetLimbsUsed();
        // The long division needs at least two limbs in b: with one, its first j could reach
        // kLimbs, past the end of q.
        if (n == 1) {
            Limb r;
            DoDivision(a, b.mLimbs[0], quotient, r);
            remainder.Set(static_cast<unsigned long>(r));
            return;
        }
        // For a top limb of 1 in 32-bit limbs this is 2^31, and for one with its high bit set it
        // is 1. Dividing by the top limb plus one keeps the scaled divisor within n limbs.
        const Limb factor = static_cast<Limb>(kBase / (Wide(b.mLimbs[n - 1]) + 1));
        Limb u[kLimbs + 2]; // the scaled dividend and a zero guard limb
        Limb v[kLimbs];
        Wide carry = 0;
        for (int i = 0; i < kLimbs; ++i) {
            Wide t = Wide(a.mLimbs[i]) * factor + carry;
            u[i] = static_cast<Limb>(t);
            carry = t >> kLimbBits;
        }
        u[kLimbs] = static_cast<Limb>(carry);
        u[kLimbs + 1] = 0;
        carry = 0;
        for (int i = 0; i < n; ++i) {
            Wide t = Wide(b.mLimbs[i]) * factor + carry;
            v[i] = static_cast<Limb>(t);
            carry = t >> kLimbBits;
        }
        int top = kLimbs;
        while (top > 0 && u[top] == 0) --top;
        BigNum q;
        for (int j = top - n + 1; j >= 0; --j) {
            Wide high = u[j + n];
            // Judged by v's top limb alone, the estimate is not too small and, thanks to the
            // scaling and the cap, at most two too large, so the correcting loop makes three
            // passes at most.
            Wide estimate = ((high << kLimbBits) | u[j + n - 1]) / v[n - 1];
            // The quotient limb cannot exceed this, and the cap keeps the products below within
            // Wide.
            if (estimate > kBase - 1) estimate = kBase - 1;
            // t = estimate * v, n + 1 limbs; lower it until it fits under u[j .. j+n].
            Limb t[kLimbs + 1];
            for (;;) {
                Wide c = 0;
                for (int i = 0; i < n; ++i) {
                    Wide p = Wide(v[i]) * estimate + c;
                    t[i] = static_cast<Limb>(p);
                    c = p >> kLimbBits;
                }
                t[n] = static_cast<Limb>(c);
                int cmp = 0;
                for (int i = n; i >= 0 && cmp == 0; --i)
                    if (t[i] != u[j + i]) cmp = t[i] < u[j + i] ? -1 : 1;
                if (cmp <= 0) break;
                --estimate;
            }
            Wide borrow = 0;
            for (int i = 0; i <= n; ++i) {
                Wide d = Wide(u[j + i]) - t[i] - borrow;
                u[j + i] = static_cast<Limb>(d);
                borrow = (d >> kLimbBits) & 1;
            }
            q.mLimbs[j] = static_cast<Limb>(estimate);
        }
        BigNum r;
        // What is left in u is the remainder times factor, so dividing by factor is exact. The
        // quotient needs no such step because both operands were scaled alike.
        for (int i = 0; i < n; ++i) r.mLimbs[i] = u[i];
        Limb ignored;
        DoDivision(r, factor, remainder, ignored);
        quotient.Set(q);
    }

    void Mod(const BigNum& m) {
        BigNum q, r;
        DoDivision(*this, m, q, r);
        Set(r);
    }
    // this = this^e mod m, from the lowest exponent bit up.
    void ExpMod(const BigNum& e, const BigNum& m) {
        int high = 0;
        for (int bit = kLimbs * kLimbBits - 1; bit > 0; --bit) {
            if (e.IsBitSet(bit)) {
                high = bit;
                break;
            }
        }
        BigNum result, power;
        result.Set(1ul);
        power.Set(*this);
        // For e = 5, binary 101: bit 0 makes result x, bit 1 only squares power to x^2, bit 2
        // squares it to x^4 and makes result x^5, each reduced by m. An exponent of 0 leaves
        // result at 1.
        for (int j = 0; j <= high; ++j) {
            if (j > 0) {
                power.Mul(power);
                power.Mod(m);
            }
            if (e.IsBitSet(j)) {
                result.Mul(power);
                result.Mod(m);
            }
        }
        // Written last, so this number may also be passed as e or m.
        Set(result);
    }

private:
    Limb mLimbs[kLimbs];
};
