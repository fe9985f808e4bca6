#include "ReferenceRc.h"
#include "CryptoppTestFiles.h"

#include <gtest/gtest.h>

// The published RC5 vectors are RC5-32/12/16; passing them shows the reference's key schedule and rounds are
// right before it is used with the library's 16 rounds and longer keys.
TEST(ReferenceRcTest, Rc5ReferenceMatchesPublishedVectors)
{
    const auto dir = qvtest::cryptoppDataDir();
    if (!dir)
        GTEST_SKIP() << "libcrypto++-utils test data not installed";
    const auto vectors = qvtest::readDatFile(*dir + "/TestData/rc5val.dat");
    ASSERT_FALSE(vectors.empty());
    for (const auto& v : vectors)
        EXPECT_EQ(v.ciphertext, qvtest::referenceRc5Encrypt(v.key, v.plaintext, 12)) << qvtest::bytesToHex(v.key);
}
