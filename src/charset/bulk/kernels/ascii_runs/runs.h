#pragma once

// The ASCII runs a register at a time, written once over a width wrapper
// (TSse2, TAvx2): a register whose bytes or units all lie in [lo, 0x7F]
// is stored whole, and the first that does not ends the run, the scalar
// form taking what is left of it and what is left at the end. A form's
// file defines WRENFOLD_FORM_TARGET (cpu/target.h) and includes this after
// ascii_runs.h, kernel_support.h and <cstring>.

namespace wrenfold::ascii_runs {
namespace {

template <class W>
struct TRuns {
    using V = typename W::TVector;
    static constexpr std::size_t kBytes = W::kBytes;

    // All ones where a byte lies in [lo, 0x7F]: as signed bytes, "greater
    // than 0" or "greater than -1".
    WRENFOLD_FORM_TARGET static typename W::TMask InRange(V bytes, V floor) {
        return W::Mask(W::GreaterThan(bytes, floor));
    }
    WRENFOLD_FORM_TARGET static V Floor(std::uint8_t lo) { return W::Bytes(lo == 0 ? -1 : 0); }

    WRENFOLD_FORM_TARGET static std::size_t Copy(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                                                 std::uint8_t lo) {
        const V floor = Floor(lo);
        std::size_t i = 0;
        for (; i + kBytes <= count; i += kBytes) {
            const V bytes = W::Load(in + i);
            const typename W::TMask mask = InRange(bytes, floor);
            if (mask != W::kAllBytes) {
                const std::size_t n = bulk_kernels::CountTrailingOnes(mask);
                std::memcpy(out + i, in + i, n);
                return i + n;
            }
            W::Store(out + i, bytes);
        }
        return i + CopyScalar(in + i, count - i, out + i, lo);
    }

    WRENFOLD_FORM_TARGET static std::size_t Widen(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                                                  std::uint8_t lo) {
        const V floor = Floor(lo);
        std::size_t i = 0;
        for (; i + kBytes <= count; i += kBytes) {
            const V bytes = W::Load(in + i);
            const typename W::TMask mask = InRange(bytes, floor);
            if (mask != W::kAllBytes) {
                return i + WidenScalar(in + i, bulk_kernels::CountTrailingOnes(mask), out + 2 * i, lo);
            }
            W::StoreWidened(out + 2 * i, bytes);
        }
        return i + WidenScalar(in + i, count - i, out + 2 * i, lo);
    }

    WRENFOLD_FORM_TARGET static std::size_t Narrow(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                                                   std::uint8_t lo) {
        const V highBits = W::Units(0xFF80);
        const V zero = W::Zero();
        std::size_t i = 0;
        for (; i + kBytes <= count; i += kBytes) {
            const V a = W::Load(in + 2 * i);
            const V b = W::Load(in + 2 * i + kBytes);
            // All ones where a unit has no bit above 0x7F and, where 0 is
            // not allowed, is not 0.
            V okA = W::EqualUnits(W::And(a, highBits), zero);
            V okB = W::EqualUnits(W::And(b, highBits), zero);
            if (lo != 0) {
                okA = W::AndNot(W::EqualUnits(a, zero), okA);
                okB = W::AndNot(W::EqualUnits(b, zero), okB);
            }
            if (W::Mask(W::And(okA, okB)) != W::kAllBytes) return i + NarrowScalar(in + 2 * i, kBytes, out + i, lo);
            W::Store(out + i, W::PackUnits(a, b));
        }
        return i + NarrowScalar(in + 2 * i, count - i, out + i, lo);
    }
};

}  // namespace
}  // namespace wrenfold::ascii_runs
