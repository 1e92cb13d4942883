// number_core.h -- the arithmetic of the expr functions over plain numbers, with
// no Tcl types: the command procedures and math-function procedures only
// convert the interpreter's values into Number and back.
//
// An argument is an integer that fits 64 bits or a double.  Integer
// arguments give exact integer results, computed in 64-bit integer
// arithmetic: a result that does not fit 64 bits is reported as TooLarge,
// never wrapped.  Where a double takes part, the arithmetic is in doubles
// and so is the result.
#ifndef ZOVORMEL_MATHFUNC_NUMBER_H
#define ZOVORMEL_MATHFUNC_NUMBER_H

#include "common/white_space_core.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string_view>

namespace zv::math {

struct Number {
    bool isDouble = false;
    std::int64_t integer = 0;  // when !isDouble
    double real = 0.0;         // when isDouble

    static constexpr Number ofInteger(std::int64_t value) noexcept { return {false, value, 0.0}; }
    static constexpr Number ofDouble(double value) noexcept { return {true, 0, value}; }
    constexpr double asDouble() const noexcept { return isDouble ? real : static_cast<double>(integer); }
};

// The eleven functions.  Each family's variants follow one another in the
// order of their client data (round2 0, floor2 1, ceil2 2; min 0, max 1; ...).
enum class Function : unsigned char { Round2, Floor2, Ceil2, Min, Max, IsDouble, IsInt, IsOdd, IsEven, Pi, E };

constexpr int argumentCount(Function f) noexcept
{
    switch (f) {
    case Function::Round2: case Function::Floor2: case Function::Ceil2:
    case Function::Min: case Function::Max:
        return 2;
    case Function::Pi: case Function::E:
        return 0;
    default:
        return 1;
    }
}

enum class Status {
    Ok,
    NotAnInteger,  // isodd/iseven of a double
    TooLarge,      // an integer result outside the 64-bit range
};

struct Outcome {
    Status status = Status::Ok;
    Number value;
};

namespace detail {

constexpr std::uint64_t magnitude(std::int64_t v) noexcept
{
    return v < 0 ? 0u - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// x - step * floor(x / step): 0, or of the sign of step and smaller in size.
constexpr std::int64_t floorRemainder(std::int64_t x, std::int64_t step) noexcept
{
    if (step == -1) {
        return 0;  // x % -1 would overflow for the most negative x
    }
    std::int64_t r = x % step;
    if (r != 0 && (r < 0) != (step < 0)) {
        r += step;
    }
    return r;
}

// x + d, false when the sum does not fit.
constexpr bool add(std::int64_t x, std::int64_t d, std::int64_t &sum) noexcept
{
    if (d > 0 ? x > INT64_MAX - d : x < INT64_MIN - d) {
        return false;
    }
    sum = x + d;
    return true;
}

}  // namespace detail

// step * floor((x + step / 2) / step), step * floor(x / step) and
// step * ceil(x / step) in exact integer arithmetic; a step of 0 gives 0.
// With a positive step a value half-way between two multiples goes up, with
// a negative step down (round2(5, 2) is 6, round2(5, -2) is 4).
constexpr Outcome roundToStep(Function f, std::int64_t x, std::int64_t step) noexcept
{
    if (step == 0) {
        return {Status::Ok, Number::ofInteger(0)};
    }
    // x - r is the multiple step * floor(x / step); the next one, in the
    // direction of step's sign, is step - r away from x.  r is smaller in
    // size than step and of its sign, so neither -r nor step - r overflows.
    std::int64_t r = detail::floorRemainder(x, step);
    bool next;
    switch (f) {
    case Function::Floor2:
        next = false;
        break;
    case Function::Ceil2:
        next = r != 0;
        break;
    default:  // Round2: x / step lies at least half-way to the next multiple
        next = 2 * detail::magnitude(r) >= detail::magnitude(step);
        break;
    }
    std::int64_t result = 0;
    bool fits = next ? detail::add(x, step - r, result) : detail::add(x, -r, result);
    return fits ? Outcome{Status::Ok, Number::ofInteger(result)} : Outcome{Status::TooLarge, {}};
}

// The same in double arithmetic, in exactly this order of operations.
inline double roundToStep(Function f, double x, double step) noexcept
{
    switch (f) {
    case Function::Floor2:
        return step * std::floor(x / step);
    case Function::Ceil2:
        return step * std::ceil(x / step);
    default:
        return step * std::floor((step / 2.0 + x) / step);
    }
}

// (n + bias) rem 2 for the exact sum, the remainder signed like the sum: 1
// or -1 where n has the parity asked for (bias 0: odd, 1: even), else 0.
constexpr std::int64_t parity(std::int64_t n, int bias) noexcept
{
    if (bias == 0) {
        return n % 2;
    }
    return n == INT64_MAX ? 0 : (n + 1) % 2;
}

// One call of function f on its arguments (argumentCount(f) of them).
inline Outcome evaluate(Function f, const Number *args) noexcept
{
    switch (f) {
    case Function::Round2:
    case Function::Floor2:
    case Function::Ceil2:
        if (!args[0].isDouble && !args[1].isDouble) {
            return roundToStep(f, args[0].integer, args[1].integer);
        }
        return {Status::Ok, Number::ofDouble(roundToStep(f, args[0].asDouble(), args[1].asDouble()))};
    case Function::Min:
    case Function::Max: {
        bool max = f == Function::Max;
        if (!args[0].isDouble && !args[1].isDouble) {
            std::int64_t x = args[0].integer, y = args[1].integer;
            return {Status::Ok, Number::ofInteger(max ? (x > y ? x : y) : (x < y ? x : y))};
        }
        // When the two compare equal, the second is taken (-0.0 and 0.0).
        double x = args[0].asDouble(), y = args[1].asDouble();
        return {Status::Ok, Number::ofDouble(max ? (x > y ? x : y) : (x < y ? x : y))};
    }
    case Function::IsDouble:
        return {Status::Ok, Number::ofInteger(args[0].isDouble ? 1 : 0)};
    case Function::IsInt:
        return {Status::Ok, Number::ofInteger(args[0].isDouble ? 0 : 1)};
    case Function::IsOdd:
    case Function::IsEven:
        if (args[0].isDouble) {
            return {Status::NotAnInteger, {}};
        }
        return {Status::Ok, Number::ofInteger(parity(args[0].integer, f == Function::IsEven ? 1 : 0))};
    case Function::Pi:
        return {Status::Ok, Number::ofDouble(std::numbers::pi)};
    case Function::E:
        return {Status::Ok, Number::ofDouble(std::numbers::e)};
    }
    return {Status::Ok, {}};
}

// Whether a word that is not a number looks like an octal number with a bad
// digit ("08", " -0o19 "): white space, a sign, "0", an optional "o" or "O",
// digits and white space, as Tcl checks it to add "(looks like invalid octal
// number)" to its message.
constexpr bool looksLikeBadOctal(std::string_view word) noexcept
{
    using zv::text::isSpace;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0, n = word.size();
    while (i < n && isSpace(word[i])) {
        ++i;
    }
    if (i < n && (word[i] == '+' || word[i] == '-')) {
        ++i;
    }
    if (i >= n || word[i] != '0') {
        return false;
    }
    if (i + 1 < n && (word[i + 1] == 'o' || word[i + 1] == 'O')) {
        i += 2;
    }
    while (i < n && isDigit(word[i])) {
        ++i;
    }
    while (i < n && isSpace(word[i])) {
        ++i;
    }
    return i == n;
}

}  // namespace zv::math

#endif
