#include "err/ErrMsg.h"
#include "err/CauseText.h"
#include "err/SystemErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <map>
#include <utility>

using nimbral::gen::Result;
using thisapp::CErrMsg;

namespace {

// A table with chosen texts, to drive the builder's choice of source.
class FakeMessages : public nimbral::err::internal::CErrMsgBuilder<char>
{
public:
    bool message(int category, int code, std::string& out) const override
    {
        auto it = texts.find({category, code});
        if (it == texts.end())
            return false;
        out = it->second;
        return true;
    }
    std::map<std::pair<int, int>, std::string> texts;
};

std::string build(nimbral::err::internal::CErrMsgBuilder<char> const& builder, std::string const& defaultText,
    Result r1, Result r2 = {}, Result r3 = {})
{
    std::string out = "stale";
    builder.buildMessage(defaultText, r1, r2, r3, out);
    return out;
}

} // namespace

TEST(ErrMsgTest, ProgramCodesHaveTheirEnglishTexts)
{
    CErrMsg messages;
    struct Case
    {
        int code;
        char const* text;
    };
    for (auto const& c : {Case{8, "Object busy"}, Case{17, "Data stream not defined"}, Case{41, "File not found"},
             Case{206, "Output file name matches the name of the input file"},
             Case{207, "The input is a folder, a device or a pipe, not a file"},
             Case{210, "Failed to move the output file into place"},
             Case{213, "The existing output file must be read and written in place and cannot be opened for both"},
             Case{218,
                 "The output path leads to a file through an open descriptor (/dev/fd, /proc/.../fd); name the file "
                 "itself"},
             Case{219, "The output path passes through another user's folder or file in a shared folder"},
             Case{1004, "Operation was stopped"}, Case{3001, "The connection check failed inside the program"},
             Case{4000, "Failed to calculate data hash"}, Case{4001, "Failed to calculate data hash"},
             Case{4003, "Wrong password or algorithm, or the file is damaged"}, Case{4005, "Corrupted data"},
             Case{4006, "Cryptographic engine is not initialized"}}) {
        std::string out;
        EXPECT_TRUE(messages.message(5, c.code, out)) << c.code;
        EXPECT_EQ(c.text, out);
    }
}

// A job given a key and IV is told its key may be wrong; every other text is the password job's.
TEST(ErrMsgTest, AKeyJobIsToldOfItsKey)
{
    CErrMsg const password(CErrMsg::ESecret::Password);
    CErrMsg const key(CErrMsg::ESecret::Key);
    std::string out;
    ASSERT_TRUE(key.message(5, 4003, out));
    EXPECT_EQ("Wrong key, IV or algorithm, or the file is damaged", out);
    ASSERT_TRUE(password.message(5, 4003, out));
    EXPECT_EQ("Wrong password or algorithm, or the file is damaged", out);
    ASSERT_TRUE(CErrMsg().message(5, 4003, out));
    EXPECT_EQ("Wrong password or algorithm, or the file is damaged", out);

    for (int code : {4004, 4005, 41, 208}) {
        std::string fromKey;
        std::string fromPassword;
        EXPECT_TRUE(key.message(5, code, fromKey)) << code;
        EXPECT_TRUE(password.message(5, code, fromPassword)) << code;
        EXPECT_EQ(fromPassword, fromKey) << code;
    }
    out = "unchanged";
    EXPECT_FALSE(key.message(5, 44, out));
    EXPECT_EQ("unchanged", out);
    EXPECT_EQ("Wrong key, IV or algorithm, or the file is damaged (error: 5/4003)",
        build(key, "Failed to decrypt file.", {5, 4003}));
}

// Only the program's own codes of the table and system error numbers of category 1 have texts: a file call's errno
// (category 3), libcurl's codes and the cipher library's exceptions leave the sentence to another record.
TEST(ErrMsgTest, CodesAndCategoriesWithoutText)
{
    CErrMsg messages;
    // libcurl's words are known once it is loaded; they serve its log lines, not the table.
    nimbral::err::setCurlTextSource([](int) { return std::string("Couldn't resolve host name"); });
    for (auto const& r : {Result{5, 44}, Result{5, 204}, Result{5, 205}, Result{5, 9}, Result{5, 1}, Result{5, 4040},
             Result{5, 4041}, Result{0, 0}, Result{3, ENOENT}, Result{3, EACCES}, Result{50, 6}, Result{53, 6}}) {
        std::string out = "unchanged";
        EXPECT_FALSE(messages.message(r.category, r.code, out)) << r.category << "/" << r.code;
        EXPECT_EQ("unchanged", out);
    }
    EXPECT_EQ("Couldn't resolve host name", nimbral::err::causeText({50, 6}));
    nimbral::err::setCurlTextSource(nullptr);
}

TEST(ErrMsgTest, SystemErrorNumbersGiveTheSystemDescription)
{
    CErrMsg messages;
    std::string out = "unchanged";
    EXPECT_TRUE(messages.message(1, ENOENT, out));
    EXPECT_EQ(std::strerror(ENOENT), out);
}

TEST(ErrMsgTest, StrerrorAdaptersForBothLibraryShapes)
{
    using nimbral::err::internal::strerrorText;
    char buffer[16] = "filled by posix";
    EXPECT_EQ("filled by posix", strerrorText(0, buffer));
    EXPECT_EQ("", strerrorText(EINVAL, buffer));
    char const* gnuOwnText = "static text";
    char empty[4] = {};
    EXPECT_EQ("static text", strerrorText(gnuOwnText, empty));
    EXPECT_EQ("", strerrorText(static_cast<char const*>(nullptr), empty));
    EXPECT_FALSE(nimbral::err::systemErrorText(EACCES).empty());
}

// The system describes an errno value in the process's own locale, whatever language the program's texts are in: the
// locales here are the ones scripts/install-deps.sh generates.
class ProcessLocaleTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The system's message lookup puts this variable before the locale; the test does not depend on the session.
        ::unsetenv("LANGUAGE");
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(ProcessLocaleTest, SystemDescriptionIsInTheProcessLocale)
{
    struct Case
    {
        char const* locale;
        int errnum;
        std::string expected;
    } const cases[] = {
        {"C", ENOENT, "No such file or directory"},
        {"C", EACCES, "Permission denied"},
        {"de_DE.UTF-8", ENOENT, "Datei oder Verzeichnis nicht gefunden"},
        // Non-ASCII letters come out as the locale's UTF-8.
        {"de_DE.UTF-8", EINVAL, "Das Argument ist ung\xc3\xbcltig"},
        {"fr_FR.UTF-8", ENOENT, "Aucun fichier ou dossier de ce type"},
    };
    CErrMsg messages;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.locale);
        // Not a reason to skip: without these locales the program's use of them cannot be checked here.
        ASSERT_NE(std::setlocale(LC_ALL, c.locale), nullptr)
            << "This system has no locale " << c.locale
            << ": scripts/install-deps.sh installs the locales package and generates de_DE.UTF-8 and fr_FR.UTF-8.";
        EXPECT_EQ(nimbral::err::systemErrorText(c.errnum), c.expected);
        std::string out = "left over";
        EXPECT_TRUE(messages.message(1, c.errnum, out));
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(nimbral::err::causeText({3, c.errnum}), c.expected);
    }
}

// The sentence is the first text among the set records, in their order, else the default; the codes follow it.
TEST(ErrMsgBuilderTest, WorkedExamples)
{
    nimbral::err::setCurlTextSource([](int) { return std::string("Couldn't resolve host name"); });
    std::string const noFile = std::strerror(ENOENT);
    struct Case
    {
        char const* defaultText;
        Result r1;
        Result r2;
        Result r3;
        std::string expected;
    } const cases[] = {
        {"Failed to encrypt file.", {5, 4006}, {}, {}, "Cryptographic engine is not initialized (error: 5/4006)"},
        {"Failed to encrypt file.", {3, 2}, {5, 41}, {}, "File not found (error: 3/2,5/41)"},
        {"Failed to encrypt file.", {53, 6}, {}, {}, "Failed to encrypt file. (error: 53/6)"},
        {"Failed to encrypt file.", {53, 6}, {5, 4020}, {}, "Failed to encrypt file. (error: 53/6,5/4020)"},
        {"Failed to encrypt file.", {3, ENOTDIR}, {}, {}, "Failed to encrypt file. (error: 3/20)"},
        {"", {3, ENOTDIR}, {}, {}, "(error: 3/20)"},
        // The first record with a text wins, also over a system description further on.
        {"", {5, 60}, {1, EISDIR}, {}, "Reading data stream failed (error: 5/60,1/21)"},
        {"", {1, ENOENT}, {5, 42}, {}, noFile + " (error: 1/2,5/42)"},
        {"Failed to encrypt file.", {5, 216}, {3, EACCES}, {}, "The output file cannot be written (error: 5/216,3/13)"},
        {"Error", {50, 6}, {}, {}, "Error (error: 50/6)"},
        {"", {}, {}, {}, ""},
        {"Failed to encrypt file.", {}, {}, {3, 2}, "Failed to encrypt file. (error: 0/0,3/2)"},
        {"Failed to decrypt file.", {5, 4003}, {}, {},
            "Wrong password or algorithm, or the file is damaged (error: 5/4003)"},
    };
    CErrMsg const messages;
    for (Case const& c : cases)
        EXPECT_EQ(c.expected, build(messages, c.defaultText, c.r1, c.r2, c.r3)) << c.expected;
    nimbral::err::setCurlTextSource(nullptr);
}

TEST(ErrMsgBuilderTest, CodesPartFollowsWhichRecordsAreSet)
{
    FakeMessages none;
    EXPECT_EQ("", build(none, "default", {}, {}, {}));
    EXPECT_EQ("(error: 0/0,5/41)", build(none, "", {}, {5, 41}));
    EXPECT_EQ("(error: 5/1,3/13)", build(none, "  ", {5, 1}, {}, {3, 13}));
    EXPECT_EQ("(error: -1/5)", build(none, "", {-1, 5}));
    EXPECT_EQ("trimmed (error: 0/0,5/2)", build(none, " trimmed\n", {}, {}, {5, 2}));
}

TEST(ErrMsgBuilderTest, BlankTextFallsThroughToTheNextSource)
{
    FakeMessages fake;
    fake.texts[{5, 1}] = " \t\n";
    fake.texts[{5, 2}] = "";
    fake.texts[{5, 3}] = "  third  ";
    EXPECT_EQ("third (error: 5/1,5/2,5/3)", build(fake, "default", {5, 1}, {5, 2}, {5, 3}));
    EXPECT_EQ("default (error: 5/1,5/2)", build(fake, "default", {5, 1}, {5, 2}));
    fake.texts[{0, 0}] = "never asked";
    EXPECT_EQ("third (error: 0/0,5/3)", build(fake, "default", {}, {}, {5, 3}));
}
