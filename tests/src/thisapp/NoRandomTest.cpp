// Where the system gives no random bytes (RefusedRandom.h), nothing that needs them goes on without them: each draw
// says so, and a job ends with a code and the output as it was, never with an exception.
#include "JobDriverFixture.h"
#include "RefusedRandom.h"

#include "crypto/EncryptedDataHeader.h"
#include "thisapp/ContentsMarks.h"
#include "thisapp/JobCodes.h"
#include "thisapp/SideFileName.h"

#include <cerrno>
#include <sys/xattr.h>

namespace {

using namespace jobtest;

class NoRandom : public JobDriver
{
protected:
    void TearDown() override
    {
        qvtest::refuseRandom(0);
        JobDriver::TearDown();
    }

    // The names in the test's folder besides those given.
    std::vector<std::string> namesBut(std::vector<std::string> const& known) const
    {
        std::vector<std::string> names;
        for (auto const& entry : fs::directory_iterator(m_dir)) {
            std::string const name = entry.path().filename().string();
            if (std::find(known.begin(), known.end(), name) == known.end())
                names.push_back(name);
        }
        return names;
    }
};

TEST_F(NoRandom, EachDrawSaysThatItGotNothing)
{
    qvtest::refuseRandom(ENOSYS);
    std::string side = "unchanged";
    EXPECT_EQ(thisapp::internal::sideFileName("out", thisapp::internal::kBackupMark, side), ENOSYS);
    EXPECT_EQ(side, "unchanged");
    nimbral::cryptopp::internal::SEncryptedDataHeader header;
    EXPECT_EQ(nimbral::cryptopp::internal::buildEncryptedDataHeader(header, 804, 1000, true),
        (Result2{{3, ENOSYS}, {5, 4020}}));
    EXPECT_EQ(nimbral::cryptopp::internal::buildEncryptedDataHeader(header, 804, 1000, false), Result2{});
}

// Jobs that need a drawn name or header bytes: an encryption asked for random header bytes, an output written in
// place (its backup copy takes a drawn name), and a new output where the file system has no unnamed files.
TEST_F(NoRandom, AJobThatNeedsADrawEndsWithACodeAndTheOutputAsItWas)
{
    struct SCase
    {
        char const* what;
        bool randomHeader;
        bool linkedOutput;
        bool namedFilesOnly;
        Result2 expected;
    };
    SCase const cases[] = {
        {"random header bytes", true, false, false, {{3, EIO}, {5, 4020}}},
        {"a write in place", false, true, false, {thisapp::codes::OutputNotSaved, {3, EIO}}},
        {"a named partial output", false, false, true, {thisapp::codes::OutputRefused, {3, EIO}}},
    };
    Bytes const old = randomBytes(5000, 3);
    std::string const in = write("plain", randomBytes(20000, 4));
    for (SCase const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string const out = write("out", old);
        if (c.linkedOutput)
            fs::create_hard_link(out, path("link"));
        useHooks({c.namedFilesOnly, nullptr, nullptr});
        SEncryptData data = job(in, out);
        data.randomHeader = c.randomHeader;
        qvtest::refuseRandom(EIO);
        Result2 const result = encrypt(data);
        qvtest::refuseRandom(0);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(read(out), old);
        EXPECT_EQ(namesBut({"plain", "out", "link"}), std::vector<std::string>{});
        fs::remove(path("link"));
    }
}

// A write in place draws once, for its backup copy's name; its marks are known by what the copy holds, and need no
// draw. That draw is refused alone, the draws around it answered, so that a failure it lets pass is not hidden by a
// later draw failing in its place.
TEST_F(NoRandom, EachDrawOfAWriteInPlaceIsHeededAlone)
{
    struct SCase
    {
        char const* what;
        int draw;
        Result2 expected;
        bool marked;
    };
    SCase const cases[] = {
        {"the backup copy's name", 1, {thisapp::codes::OutputNotSaved, {3, EIO}}, true},
        // The copy's name is the one draw: the marks are known by what the copy holds.
        {"a draw after the copy's name", 2, {}, true},
    };
    Bytes const old = randomBytes(5000, 3);
    Bytes const plain = randomBytes(20000, 4);
    ASSERT_EQ(encrypt(job(write("plain", plain), path("cipher"))), Result2{});
    for (SCase const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string const out = write("out", old);
        fs::permissions(out, fs::perms(0600));
        fs::create_hard_link(out, path("link"));
        std::string const mark = "earlier mark";
        ASSERT_EQ(::setxattr(out.c_str(), thisapp::internal::kContentsMark, mark.data(), mark.size(), 0), 0);
        qvtest::refuseOneDraw(EIO, c.draw);
        Result2 const result = decrypt(job(path("cipher"), out));
        qvtest::refuseRandom(0);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(read(out), c.expected.isOk() ? plain : old);
        EXPECT_EQ(namesBut({"plain", "cipher", "out", "link"}), std::vector<std::string>{});
        EXPECT_EQ(::getxattr(out.c_str(), thisapp::internal::kContentsMark, nullptr, 0) >= 0, c.marked);
        fs::remove(path("link"));
    }
}

} // namespace
