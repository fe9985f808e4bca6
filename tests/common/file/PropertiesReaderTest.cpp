/*
 * Tests the properties-file reader by writing text into a temporary folder, reading it back, and
 * recording the name/value pairs the reader passes to a setter. RecordingSetter collects pairs in
 * call order and can hand back queued results. readText, or a direct call to one of read's
 * overloads, runs the file through it, and each test compares the collected list against the pairs
 * it expects. Cases cover escapes, continuation lines, comments, the byte order mark and Latin-1
 * bytes, a key prefix, a key filter, an expander, result pairs on failure, and a stop requested
 * from the setter or from another thread.
 */
#include "file/PropertiesFileReader.h"
#include "sync/Signal.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

using nimbral::file::IPropertiesExpander;
using nimbral::file::IPropertiesKeyFilter;
using nimbral::gen::Result;
using nimbral::vars::internal::SVariableOptions;

using Reader = nimbral::file::internal::PropertiesFileReader<char, nimbral::file::internal::TextFileReader<char>>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

namespace {

// Only the three-argument setVariable is expected to be called; reaching the two-argument overload
// fails the current test.
class RecordingSetter : public nimbral::vars::internal::IVariablesSetter<char>
{
public:
    Result setVariable(std::string const&, std::string const&) override
    {
        ADD_FAILURE() << "the reader uses the form with options";
        return {};
    }
    Result setVariable(std::string const& name, std::string const& value, SVariableOptions const& options) override
    {
        // Every pair must arrive with a cleared flag and mode 1; any other options fail the test
        // but the pair is still recorded.
        EXPECT_FALSE(options.flag);
        EXPECT_EQ(1, options.mode);
        pairs.emplace_back(name, value);
        // The n-th call returns results[n-1] while queued results last. For example, results {{},
        // {5,7}} makes the second call return {5,7}, and every later call returns an empty Result.
        if (pairs.size() <= results.size())
            return results[pairs.size() - 1];
        return {};
    }
    Pairs pairs;
    std::vector<Result> results;
};

class PropertiesReaderTest : public testing::Test
{
protected:
    // Writes the text to p.properties and reads it with the three-argument read, expecting an
    // empty Result. It returns the pairs seen even when that expectation fails.
    Pairs readText(std::string const& text)
    {
        RecordingSetter setter;
        EXPECT_EQ(Result{}, reader.read(dir.write("p.properties", text), &setter, 0));
        return setter.pairs;
    }

    TempDir dir;
    Reader reader;
};

} // namespace

TEST_F(PropertiesReaderTest, SingleLines)
{
    struct Case
    {
        std::string line;
        Pairs pairs;
    };
    for (auto const& c : std::vector<Case>{
             {"name = John Smith ", {{"name", "John Smith "}}},
             {"a\\:b=c", {{"a:b", "c"}}},
             {"path: C:\\\\dir\\\\new", {{"path", "C:\\dir\\new"}}},
             {"msg=line1\\nline2\\tend\\rx", {{"msg", "line1\nline2\tend\rx"}}},
             {"justakey", {{"justakey", ""}}},
             {"key=#value", {{"key", "#value"}}},
             {"k=a=b:c", {{"k", "a=b:c"}}},
             {"k\\n=v", {{"kn", "v"}}},
             {"k=\\u0041\\Ux", {{"k", "0041x"}}},
             {"k=\\ lead", {{"k", " lead"}}},
             {"k=a\\\\\\", {{"k", "a\\"}}},
             {"  indented = v\r", {{"indented", "v"}}},
             {"=no key", {}},
             {"   = ", {}},
             {"\\", {}},
             {"! comment", {}},
             {"   # comment", {}},
         }) {
        EXPECT_EQ(c.pairs, readText(c.line + "\n")) << c.line;
    }
}

TEST_F(PropertiesReaderTest, ContinuedLines)
{
    EXPECT_EQ((Pairs{{"first", "one two"}}), readText("first = one \\\n   two\n"));
    // Inside a continuation the comment and blank lines are passed over, the leading spaces of "
    // b" are dropped, and a backslash followed only by spaces still continues, so the value
    // becomes "abc".
    EXPECT_EQ((Pairs{{"k", "abc"}, {"z", "1"}}), readText("k=a\\\n# comment\n\n  b\\  \nc\nz=1"));
    EXPECT_EQ((Pairs{{"a", "1"}}), readText("a=1\nk=v\\")) << "still continued at the end: dropped";
    // Two backslashes are one escaped backslash, not a continuation, so n=2 stands as its own
    // pair.
    EXPECT_EQ((Pairs{{"k", "v\\"}, {"n", "2"}}), readText("k=v\\\\\nn=2"));
}

TEST_F(PropertiesReaderTest, CommentsAndBlankLinesOnly)
{
    EXPECT_EQ(Pairs{}, readText("# a\n! b\n\n   \n\t# c\n"));
    // An empty file yields no pairs and still an empty Result.
    EXPECT_EQ(Pairs{}, readText(""));
}

TEST_F(PropertiesReaderTest, MarkIsSkippedAndLatin1BecomesUtf8)
{
    // The UTF-8 mark is dropped before the first key. Unmarked bytes are taken one per character
    // and re-encoded, so E9 becomes C3 A9 in both key and value.
    EXPECT_EQ((Pairs{{"k", "v"}}), readText("\xEF\xBB\xBFk=v"));
    EXPECT_EQ((Pairs{{"caf\xC3\xA9", "ol\xC3\xA9"}}), readText("caf\xE9=ol\xE9"));
}

TEST_F(PropertiesReaderTest, KeyPrefix)
{
    RecordingSetter setter;
    // The prefix is put in front of every key, so title arrives as app.title.
    EXPECT_EQ(Result{}, reader.read(dir.write("p", "title=X\n"), &setter, true, "app.", 0));
    EXPECT_EQ((Pairs{{"app.title", "X"}}), setter.pairs);
}

// The filter sees the prefixed key, since it tests for "p.a". With the false argument, only
// accepted keys reach the setter. The overload without it passes all three pairs, b included.
TEST_F(PropertiesReaderTest, FilterAppliesOnlyWhenNotIgnored)
{
    class OnlyA : public IPropertiesKeyFilter<char>
    {
    public:
        bool accept(std::string const& key) override { return key.rfind("p.a", 0) == 0; }
    } filter;
    std::string path = dir.write("p", "a1=1\nb=2\na2=3\n");

    RecordingSetter applied;
    EXPECT_EQ(Result{}, reader.read(path, &applied, &filter, nullptr, false, "p.", 0));
    EXPECT_EQ((Pairs{{"p.a1", "1"}, {"p.a2", "3"}}), applied.pairs);

    RecordingSetter passedButIgnored;
    EXPECT_EQ(Result{}, reader.read(path, &passedButIgnored, &filter, nullptr, 0));
    EXPECT_EQ(3u, passedButIgnored.pairs.size());
}

// The expander runs on the key, then on the value, for each pair in file order. Both come back
// upper-cased with a leading space, yet the key arrives as "K" while the value keeps " V", so the
// key is trimmed after expansion and the value is not. "gone" expands to spaces only, trims to an
// empty key, and that pair is dropped although x was still expanded.
TEST_F(PropertiesReaderTest, ExpanderRewritesKeyThenValue)
{
    class Upper : public IPropertiesExpander<char>
    {
    public:
        void expand(std::string& text) override
        {
            calls.push_back(text);
            if (text == "gone")
                text = "  ";
            for (char& c : text)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            text = " " + text;
        }
        std::vector<std::string> calls;
    } expander;
    RecordingSetter setter;
    EXPECT_EQ(Result{}, reader.read(dir.write("p", "k=v\ngone=x\n"), &setter, nullptr, &expander, false, 0));
    EXPECT_EQ((Pairs{{"K", " V"}}), setter.pairs);
    EXPECT_EQ((std::vector<std::string>{"k", "v", "gone", "x"}), expander.calls);
}

TEST_F(PropertiesReaderTest, FirstSetterFailureIsReturnedAfterEveryPair)
{
    RecordingSetter setter;
    // The first call succeeds, the second returns {5,7}, the third {5,9}. The read goes on through
    // c and returns the first failure, not the last.
    setter.results = {{}, {5, 7}, {5, 9}};
    EXPECT_EQ((Result{5, 7}), reader.read(dir.write("p", "a=1\nb=2\nc=3\n"), &setter, 0));
    EXPECT_EQ(3u, setter.pairs.size());
}

TEST_F(PropertiesReaderTest, ArgumentAndOpenFailures)
{
    RecordingSetter setter;
    // An empty path and a null setter share one result pair; a missing file and a folder share
    // another; no pair reaches the setter in any of them.
    EXPECT_EQ((Result{5, 5}), reader.read("", &setter, 0));
    EXPECT_EQ((Result{5, 5}), reader.read(dir.write("p", "a=1"), nullptr, 0));
    EXPECT_EQ((Result{5, 41}), reader.read(dir.path("missing"), &setter, 0));
    EXPECT_EQ((Result{5, 41}), reader.read(dir.path(""), &setter, 0));
    EXPECT_TRUE(setter.pairs.empty());
}

TEST_F(PropertiesReaderTest, StopFromTheSetterEndsTheReadAndTheNextReadStartsFresh)
{
    class StoppingSetter : public RecordingSetter
    {
    public:
        explicit StoppingSetter(Reader& r)
            : reader(r)
        { }
        Result setVariable(std::string const& name, std::string const& value, SVariableOptions const& o) override
        {
            // The stop is requested inside the first setVariable, yet that pair is still recorded;
            // no further pair follows and the read returns an empty Result.
            reader.stop();
            return RecordingSetter::setVariable(name, value, o);
        }
        Reader& reader;
    } stopping(reader);
    std::string path = dir.write("p", "a=1\nb=2\nc=3\n");
    EXPECT_EQ(Result{}, reader.read(path, &stopping, 0));
    EXPECT_EQ((Pairs{{"a", "1"}}), stopping.pairs);

    // A stop requested while no read runs is cleared when the next read starts.
    reader.stop();
    RecordingSetter setter;
    EXPECT_EQ(Result{}, reader.read(path, &setter, 0));
    EXPECT_EQ(3u, setter.pairs.size()) << "a stop before the read does not affect it";
}

TEST_F(PropertiesReaderTest, StopFromAnotherThread)
{
    class BlockingSetter : public RecordingSetter
    {
    public:
        Result setVariable(std::string const& name, std::string const& value, SVariableOptions const& o) override
        {
            // entered tells the stopper thread that the read is inside the setter. release holds
            // the setter until stop has been called, so the stop always falls between the first
            // and second pair.
            entered.set();
            release.wait();
            return RecordingSetter::setVariable(name, value, o);
        }
        nimbral::sync::Signal entered;
        nimbral::sync::Signal release;
    } setter;
    std::string path = dir.write("p", "a=1\nb=2\nc=3\n");
    std::thread stopper([&] {
        setter.entered.wait();
        reader.stop();
        setter.release.set();
    });
    EXPECT_EQ(Result{}, reader.read(path, &setter, 0));
    // Joined before the check so that the stopper's last step, setting release, has finished.
    stopper.join();
    EXPECT_EQ((Pairs{{"a", "1"}}), setter.pairs);
}
