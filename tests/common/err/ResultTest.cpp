/*
 * Tests the Result records of category/code pairs. A record is set when either field is nonzero.
 * toString writes each record as "category/code", joined by commas, and leaves out unset records
 * after the first.
 */
#include "err/Result.h"

#include <gtest/gtest.h>

using nimbral::gen::Result;
using nimbral::gen::Result2;
using nimbral::gen::Result3;
using nimbral::gen::toString;

TEST(ResultTest, ZeroIsSuccessAnyNonZeroFieldIsSet)
{
    EXPECT_TRUE(Result{}.isOk());
    EXPECT_TRUE((Result{0, 1}).isSet());
    EXPECT_TRUE((Result{1, 0}).isSet());
    EXPECT_TRUE((Result2{0, 0, 5, 41}).isSet());
    EXPECT_TRUE((Result3{0, 0, 0, 0, 3, 2}).isSet());
    EXPECT_TRUE(Result3{}.isOk());
}

TEST(ResultTest, SingleRecordText)
{
    EXPECT_EQ("5/4006", toString(Result{5, 4006}));
    EXPECT_EQ("0/0", toString(Result{}));
    EXPECT_EQ("-1/5", toString(Result{-1, 5}));
    EXPECT_EQ("5/-2147483648", toString(Result{5, INT32_MIN}));
}

TEST(ResultTest, TwoRecordsPrintSecondOnlyWhenSet)
{
    // A trailing unset record is dropped, but a leading unset one still prints as 0/0.
    EXPECT_EQ("5/41", toString(Result{5, 41}, Result{}));
    EXPECT_EQ("3/2,5/41", toString(Result{3, 2}, Result{5, 41}));
    EXPECT_EQ("0/0,5/41", toString(Result{}, Result{5, 41}));
    EXPECT_EQ("53/6,5/4020", toString(Result2{53, 6, 5, 4020}));
}

TEST(ResultTest, ThreeRecordsSkipZeroMiddle)
{
    // An unset middle record is skipped. An all-unset Result3 still prints its first record,
    // giving "0/0".
    EXPECT_EQ("5/1,3/13", toString(Result{5, 1}, Result{}, Result{3, 13}));
    EXPECT_EQ("5/1,5/2,3/13", toString(Result3{5, 1, 5, 2, 3, 13}));
    EXPECT_EQ("0/0", toString(Result3{}));
}
