// What a user meets with the wrong algorithm or with a key or IV of the wrong length, for every algorithm.

#include "InstanceJobs.h"
#include "InstanceTestSupport.h"

using namespace qvtest;

namespace {

// The decryptor a user might pick by mistake: the neighbours in the catalogue, which often share the key length
// (and so, in password mode, the derived key) or the cipher.
std::vector<InstanceCase> neighbours(const InstanceCase& c)
{
    // Indices wrap around the catalogue, so the first case's previous neighbour is the last case
    // and the last case's next neighbour is the first.
    const auto& all = instanceCases();
    std::vector<InstanceCase> out;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].alg == c.alg) {
            out.push_back(all[(i + 1) % all.size()]);
            out.push_back(all[(i + all.size() - 1) % all.size()]);
        }
    }
    return out;
}

} // namespace

class InstanceRefusalTest : public testing::TestWithParam<InstanceCase>
{
protected:
    // Each test gets its own temporary folder, which is removed together with the fixture.
    TempDir dir;
};

TEST_P(InstanceRefusalTest, AnotherAlgorithmsDecryptorRejectsTheFile)
{
    const InstanceCase& c = GetParam();
    const Bytes data = patternBytes(5000, 3);
    writeFile(dir.file("plain"), data);
    const Secret password = Secret::withPassword("same password");
    const Secret key = Secret::withKey(patternBytes(c.keySize, 4), patternBytes(c.ivSize, 5));
    // Both ciphertexts come from the same plaintext, so the password path and the raw-key path are
    // each tried against every neighbour.
    ASSERT_TRUE(encryptFile(c.alg, dir.file("plain"), dir.file("byPassword"), password).result.isOk());
    ASSERT_TRUE(encryptFile(c.alg, dir.file("plain"), dir.file("byKey"), key).result.isOk());

    for (const InstanceCase& other : neighbours(c)) {
        SCOPED_TRACE(other.label);
        const JobOutcome byPassword = decryptFile(other.alg, dir.file("byPassword"), dir.file("dec"), password);
        // With a password, the other algorithm's job runs to its end, reporting one finish, and
        // fails on the content alone; the same code is expected in WrongPasswordIsCorruptedData.
        EXPECT_EQ("5/4003", byPassword.codes());
        EXPECT_EQ(1, byPassword.finished);
        // Every decryption rewrites dec, so an empty file shows that the failed job left no
        // partial plaintext behind.
        EXPECT_TRUE(readFile(dir.file("dec")).empty());

        // With a raw key the lengths are refused first where they do not suit the other algorithm.
        const char* expected = other.keySize != c.keySize ? "5/4040" : other.ivSize != c.ivSize ? "5/4041" : "5/4003";
        const JobOutcome byKey = decryptFile(other.alg, dir.file("byKey"), dir.file("dec"), key);
        EXPECT_EQ(expected, byKey.codes());
        EXPECT_TRUE(readFile(dir.file("dec")).empty());
    }
}

TEST_P(InstanceRefusalTest, WrongPasswordIsCorruptedData)
{
    const InstanceCase& c = GetParam();
    writeFile(dir.file("plain"), patternBytes(100, 6));
    ASSERT_TRUE(encryptFile(c.alg, dir.file("plain"), dir.file("enc"), Secret::withPassword("right")).result.isOk());
    const JobOutcome outcome = decryptFile(c.alg, dir.file("enc"), dir.file("dec"), Secret::withPassword("wrong"));
    EXPECT_EQ("5/4003", outcome.codes());
    EXPECT_TRUE(readFile(dir.file("dec")).empty());
}

TEST_P(InstanceRefusalTest, KeyOrIvOfTheWrongLengthIsRefusedBeforeTheJobStarts)
{
    const InstanceCase& c = GetParam();
    writeFile(dir.file("plain"), patternBytes(100, 7));
    const Bytes goodKey = patternBytes(c.keySize, 8);
    const Bytes goodIv = patternBytes(c.ivSize, 9);
    ASSERT_TRUE(encryptFile(c.alg, dir.file("plain"), dir.file("enc"), Secret::withKey(goodKey, goodIv)).result.isOk());

    // Each entry pairs a bad key or IV with the code the job must report. The last entry has both
    // lengths wrong and still expects the key code, because the key length is checked first.
    struct Wrong
    {
        Bytes key;
        Bytes iv;
        const char* codes;
    };
    const Wrong wrongs[] = {
        {patternBytes(c.keySize - 1, 8), goodIv, "5/4040"},
        {patternBytes(c.keySize + 1, 8), goodIv, "5/4040"},
        {goodKey, patternBytes(c.ivSize + 1, 9), "5/4041"},
        {goodKey, patternBytes(c.ivSize - 1, 9), "5/4041"},
        {patternBytes(c.keySize * 2, 8), patternBytes(c.ivSize * 2, 9), "5/4040"},
    };
    for (const Wrong& wrong : wrongs) {
        SCOPED_TRACE(std::to_string(wrong.key.size()) + "-byte key, " + std::to_string(wrong.iv.size()) + "-byte IV");
        const Secret secret = Secret::withKey(wrong.key, wrong.iv);

        // Encryption and decryption must refuse the same bad secret with the same code.
        const JobOutcome encrypted = encryptFile(c.alg, dir.file("plain"), dir.file("out"), secret);
        EXPECT_EQ(wrong.codes, encrypted.codes());
        // started stays 0 because the length check refuses the job before the callback is told
        // that it began.
        EXPECT_EQ(0, encrypted.started);
        EXPECT_TRUE(readFile(dir.file("out")).empty());

        const JobOutcome decrypted = decryptFile(c.alg, dir.file("enc"), dir.file("out"), secret);
        EXPECT_EQ(wrong.codes, decrypted.codes());
        EXPECT_EQ(0, decrypted.started);
        // out is shared by both directions and a file that was never created also reads as empty,
        // so this checks that neither job wrote anything.
        EXPECT_TRUE(readFile(dir.file("out")).empty());
    }
}

// caseName gives each instantiated test its catalogue label as the name suffix.
INSTANTIATE_TEST_SUITE_P(AllAlgorithms, InstanceRefusalTest, testing::ValuesIn(instanceCases()), caseName);
