// Math-function argument and result records in the layouts of interpreters
// before and from Tcl 8.4: the second argument is found where the
// interpreter put it, and nothing beyond the array is read.
#include "mathfunc/value_record_core.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace record = zv::math::record;
using zv::math::Number;

namespace {

// An array of exactly count records of type R, as the interpreter hands it.
template <class R>
std::vector<unsigned char> Records(std::initializer_list<R> values)
{
    std::vector<unsigned char> bytes(values.size() * sizeof(R));
    std::size_t at = 0;
    for (const R &r : values) {
        std::memcpy(bytes.data() + at, &r, sizeof r);
        at += sizeof r;
    }
    return bytes;
}

}  // namespace

TEST(ValueRecord, LayoutFollowsTheInterpretersVersion)
{
    EXPECT_EQ(record::layoutFor(false).stride, sizeof(record::Before84));
    EXPECT_FALSE(record::layoutFor(false).hasWide);
    EXPECT_EQ(record::layoutFor(true).stride, sizeof(record::From84));
    EXPECT_TRUE(record::layoutFor(true).hasWide);
    EXPECT_LT(sizeof(record::Before84), sizeof(record::From84));
}

TEST(ValueRecord, ShortRecordsBefore84)
{
    auto bytes = Records<record::Before84>({{record::kInt, 7, 0.0}, {record::kDouble, 0, 2.5}});
    auto layout = record::layoutFor(false);
    Number x = record::read(bytes.data(), 0, layout), step = record::read(bytes.data(), 1, layout);
    EXPECT_FALSE(x.isDouble);
    EXPECT_EQ(x.integer, 7);
    EXPECT_TRUE(step.isDouble);
    EXPECT_EQ(step.real, 2.5);

    // A type code 3 means nothing before 8.4: the integer in intValue.
    bytes = Records<record::Before84>({{record::kWideInt, -9, 0.0}});
    EXPECT_EQ(record::read(bytes.data(), 0, layout).integer, -9);
}

TEST(ValueRecord, WideRecordsFrom84)
{
    auto bytes = Records<record::From84>({{record::kInt, -2, 0.0, 0}, {record::kWideInt, 0, 0.0, INT64_MIN}});
    auto layout = record::layoutFor(true);
    EXPECT_EQ(record::read(bytes.data(), 0, layout).integer, -2);
    EXPECT_EQ(record::read(bytes.data(), 1, layout).integer, INT64_MIN);
}

TEST(ValueRecord, ResultsWriteTypeAndOneValueField)
{
    for (bool hasWide : {false, true}) {
        auto layout = record::layoutFor(hasWide);
        record::From84 result{99, 11, 22.0, 33};
        auto *bytes = reinterpret_cast<unsigned char *>(&result);
        ASSERT_TRUE(record::write(bytes, Number::ofDouble(1.5), layout));
        EXPECT_EQ(result.type, record::kDouble);
        EXPECT_EQ(result.doubleValue, 1.5);
        EXPECT_EQ(result.intValue, 11);
        ASSERT_TRUE(record::write(bytes, Number::ofInteger(-4), layout));
        EXPECT_EQ(result.type, record::kInt);
        EXPECT_EQ(result.intValue, -4);
        EXPECT_EQ(result.doubleValue, 1.5);
        EXPECT_EQ(result.wideValue, 33);
    }
    if (!record::fitsLong(INT64_MAX)) {
        // Where long is 32 bits: a wide result from 8.4 on, an error before.
        record::From84 result{99, 11, 22.0, 33};
        auto *bytes = reinterpret_cast<unsigned char *>(&result);
        EXPECT_TRUE(record::write(bytes, Number::ofInteger(INT64_MAX), record::layoutFor(true)));
        EXPECT_EQ(result.type, record::kWideInt);
        EXPECT_EQ(result.wideValue, INT64_MAX);
        EXPECT_FALSE(record::write(bytes, Number::ofInteger(INT64_MIN), record::layoutFor(false)));
    }
}
