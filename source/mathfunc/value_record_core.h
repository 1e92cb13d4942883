// value_record_core.h -- the argument and result records of the math-function
// procedures (Tcl's Tcl_Value), read and written as bytes in the layout of
// the interpreter that hands them over, with no Tcl types.
//
// Every Tcl 8 record starts with the type (an enum), a long integer value
// and a double value; from Tcl 8.4 on a 64-bit integer value follows.  The
// arguments arrive as a contiguous array of records, so in an interpreter
// before 8.4 the second argument lies one shorter record after the first.
#ifndef ZOVORMEL_MATHFUNC_VALUE_RECORD_H
#define ZOVORMEL_MATHFUNC_VALUE_RECORD_H

#include "mathfunc/number_core.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace zv::math::record {

// The values of Tcl_ValueType.
constexpr int kInt = 0, kDouble = 1, kEither = 2, kWideInt = 3;

struct Before84 {
    int type;
    long intValue;
    double doubleValue;
};
struct From84 {
    int type;
    long intValue;
    double doubleValue;
    std::int64_t wideValue;
};
static_assert(offsetof(Before84, intValue) == offsetof(From84, intValue) &&
              offsetof(Before84, doubleValue) == offsetof(From84, doubleValue));

struct Layout {
    std::size_t stride;
    bool hasWide;
};

// The layout of an interpreter whose records have the wideValue field
// (from Tcl 8.4 on: zv::version::Features::valueRecordsWide) or not.
constexpr Layout layoutFor(bool hasWide) noexcept
{
    return {hasWide ? sizeof(From84) : sizeof(Before84), hasWide};
}

constexpr bool fitsLong(std::int64_t value) noexcept
{
    return value >= std::numeric_limits<long>::min() && value <= std::numeric_limits<long>::max();
}

namespace detail {
template <class T>
T load(const unsigned char *at) noexcept
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}
template <class T>
void store(unsigned char *at, T value) noexcept
{
    std::memcpy(at, &value, sizeof value);
}
}  // namespace detail

// Argument index of the array at records: a double, a wide integer (where
// the layout has one and the type says so) or the integer in intValue.
inline Number read(const unsigned char *records, int index, Layout layout) noexcept
{
    const unsigned char *r = records + static_cast<std::size_t>(index) * layout.stride;
    int type = detail::load<int>(r + offsetof(From84, type));
    if (type == kDouble) {
        return Number::ofDouble(detail::load<double>(r + offsetof(From84, doubleValue)));
    }
    if (layout.hasWide && type == kWideInt) {
        return Number::ofInteger(detail::load<std::int64_t>(r + offsetof(From84, wideValue)));
    }
    return Number::ofInteger(detail::load<long>(r + offsetof(From84, intValue)));
}

// Writes the type and the value field that goes with it, nothing else: an
// integer that fits a long as kInt, a wider one as kWideInt where the layout
// has it.  False (nothing written) for an integer that fits neither.
inline bool write(unsigned char *record, const Number &value, Layout layout) noexcept
{
    if (value.isDouble) {
        detail::store<int>(record + offsetof(From84, type), kDouble);
        detail::store<double>(record + offsetof(From84, doubleValue), value.real);
    } else if (fitsLong(value.integer)) {
        detail::store<int>(record + offsetof(From84, type), kInt);
        detail::store<long>(record + offsetof(From84, intValue), static_cast<long>(value.integer));
    } else if (layout.hasWide) {
        detail::store<int>(record + offsetof(From84, type), kWideInt);
        detail::store<std::int64_t>(record + offsetof(From84, wideValue), value.integer);
    } else {
        return false;
    }
    return true;
}

}  // namespace zv::math::record

#endif
