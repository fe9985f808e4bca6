/*
 * Checks the .tr text reader, which reports each @include path and each complete @begin ... @end
 * entry to a callback in file order. A table pairs texts with the calls they must produce. Each
 * text runs twice, through a stream that hands out data up to each line feed and through one that
 * hands it out a byte at a time, so results cannot depend on where reads split. Recorder turns the
 * callbacks into strings to compare.
 */
#include "i18n/TrResReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using nimbral::gen::Result;
using nimbral::trres::internal::ITrResReadCallback;
using nimbral::trres::internal::TrResReader;

namespace {

// Delivers its text in reads that stop after a line feed, like the UTF-8 file stream, or byte by byte.
class TextStream : public nimbral::io::internal::IIStream<char>
{
public:
    TextStream(std::string text, bool byteByByte)
        : m_text(std::move(text))
        , m_byteByByte(byteByByte)
    { }
    bool isBegin() override { return m_pos == 0; }
    bool isEnd() override { return m_pos >= m_text.size(); }
    // Returns false with outLen 0 at the end; otherwise copies bytes until len is reached, the
    // text ends, a line feed has been copied, or one byte has been copied in byte mode. With
    // "ab\ncd" in line mode, the first read gives "ab\n" and the second "cd".
    bool read(char* buf, long len, long& outLen) override
    {
        outLen = 0;
        if (isEnd())
            return false;
        while (outLen < len && m_pos < m_text.size()) {
            char c = m_text[m_pos++];
            buf[outLen++] = c;
            if (c == '\n' || m_byteByByte)
                break;
        }
        return true;
    }
    long size() override { return static_cast<long>(m_text.size()); }
    Result lastError() override { return {0, 0}; }

private:
    std::string m_text;
    std::size_t m_pos = 0;
    bool m_byteByByte;
};

// Records the calls as readable lines.
class Recorder : public ITrResReadCallback<char>
{
public:
    // The include path is recorded as delivered, so escapes that the reader keeps show up here.
    void include(const std::string& path) override { calls.push_back("include[" + path + "]"); }
    void entry(const std::string& context, const std::string& source, const std::string& translation) override
    {
        calls.push_back("entry[" + context + "|" + source + "|" + translation + "]");
    }
    // Records only that an id call happened; no case expects one, so any id call fails its case.
    void idEntry(const std::string&, const std::string&, const std::string&, const std::string&) override
    {
        calls.push_back("idEntry");
    }
    void idTranslation(const std::string&, const std::string&) override { calls.push_back("idTranslation"); }

    std::vector<std::string> calls;
};

struct ReaderCase
{
    const char* name;
    std::string text;
    std::vector<std::string> expected;
};

// Items may come in any order, but each must appear exactly once or the entry is dropped. Keywords
// are case-sensitive, and an @ without a keyword stays text. Unquoted values are trimmed, while
// quotes keep inner spaces. Escapes apply to source and translation, but the context is kept raw.
// # starts a comment only between entries. Includes count only before the first entry and must be
// quoted, and an unclosed quote swallows the rest of the file.
const ReaderCase kCases[] = {
    {"OneLineEntry", "@begin @context MainWindow @src Open @tr Ouvrir @end", {"entry[MainWindow|Open|Ouvrir]"}},
    {"ItemsInAnotherOrder", "@begin @tr Ouvrir @src Open @context MainWindow @end", {"entry[MainWindow|Open|Ouvrir]"}},
    {"ItemsSrcFirst", "@begin\n@src Open\n@context MainWindow\n@tr Ouvrir\n@end\n", {"entry[MainWindow|Open|Ouvrir]"}},
    {"EmptyValues", "@begin @context @src @tr @end", {"entry[||]"}},
    {"ValueSpansLines", "@begin @context C @src a\r\nb @tr x\ny @end", {"entry[C|a\r\nb|x\ny]"}},
    {"QuotesKeepInnerSpaces", "@begin @context C @src \"  a  \" @tr  b  @end", {"entry[C|  a  |b]"}},
    {"EscapedLineFeedTrimmedUnquoted", "@begin @context C @src a\\n @tr \"b\\n\" @end", {"entry[C|a|b\n]"}},
    {"Escapes", "@begin @context C @src t\\tr\\rq\\\"h\\#b\\\\ @tr x @end", {"entry[C|t\tr\rq\"h#b\\|x]"}},
    {"EscapedAtNeverEnds", "@begin @context C @src a\\@tr b @tr x @end", {"entry[C|a@tr b|x]"}},
    {"BackslashPairThenN", "@begin @context C @src a\\\\n @tr x @end", {"entry[C|a\\n|x]"}},
    {"KeywordInsideWord", "@begin @context C @src a@trim @end", {"entry[C|a|im]"}},
    {"AtWithoutKeywordStays", "@begin @context C @src a@b @tr x @end", {"entry[C|a@b|x]"}},
    {"ContextKeepsQuotesAndBackslash", "@begin @context \"A\\@src\" @src s @tr t @end", {"entry[\"A\\@src\"|s|t]"}},
    {"OtherCaseIsText", "@Begin @context C @src s @tr t @end", {}},
    {"MissingItemDropped", "@begin @context C @src s @end @begin @context D @src u @tr v @end", {"entry[D|u|v]"}},
    {"DoubleItemDropped", "@begin @context C @src s @src s @tr t @end\n@begin @context D @src u @tr v @end",
        {"entry[D|u|v]"}},
    {"MissingEndRunsIntoNextBegin", "@begin @context C @src s @tr t\n@begin @context D @src u @tr v @end",
        {"entry[D|u|v]"}},
    {"CommentsBetweenEntries",
        "# head\n@begin @context C @src s @tr t @end\n  # between\r@begin @context D @src u @tr v @end\n#end",
        {"entry[C|s|t]", "entry[D|u|v]"}},
    {"CommentAfterBeginBreaksEntry", "@begin # no\n @context C @src s @tr t @end", {}},
    {"HashInsideValueIsText", "@begin @context C @src s\n# not a comment\n @tr t @end",
        {"entry[C|s\n# not a comment|t]"}},
    {"Includes", "# c\n@include \"a.tr\"\n# c\n@include\n\"dir/b \\\" c.tr\"\n@begin @context C @src s @tr t @end",
        {"include[a.tr]", "include[dir/b \\\" c.tr]", "entry[C|s|t]"}},
    {"IncludeAfterEntryIgnored", "@begin @context C @src s @tr t @end\n@include \"late.tr\"", {"entry[C|s|t]"}},
    {"UnquotedIncludeEndsHead", "@include a.tr\n@include \"b.tr\"\n@begin @context C @src s @tr t @end",
        {"entry[C|s|t]"}},
    {"UnclosedIncludeEatsTheRest", "@include \"a.tr\n@begin @context C @src s @tr t @end", {}},
    {"EmptyFile", "", {}},
    {"OnlyComments", "# one\n# two", {}},
    {"EndlessIsEndThenText", "@begin @context C @src s @tr t @endless", {"entry[C|s|t]"}},
    {"NonAsciiBytesAreNotWhiteSpace",
        "@begin @context C @src \xc2\xa0"
        "a @tr \xc3\xa9t\xc3\xa9 @end",
        {"entry[C|\xc2\xa0"
         "a|\xc3\xa9t\xc3\xa9]"}},
};

// Makes gtest print a failing case by its name.
void PrintTo(const ReaderCase& c, std::ostream* os)
{
    *os << c.name;
}

class TrResReaderCases : public testing::TestWithParam<ReaderCase>
{
};

} // namespace

TEST_P(TrResReaderCases, ReportsIncludesAndEntriesInFileOrder)
{
    // The same text must give identical calls whether the stream splits reads at line feeds or at
    // every byte.
    for (bool byteByByte : {false, true}) {
        TextStream stream(GetParam().text, byteByByte);
        Recorder recorder;
        // Malformed entries are skipped, not reported, so the read succeeds in every case.
        EXPECT_EQ(TrResReader().read(&stream, &recorder), (Result{0, 0}));
        EXPECT_EQ(recorder.calls, GetParam().expected) << (byteByByte ? "byte by byte" : "line by line");
    }
}

INSTANTIATE_TEST_SUITE_P(Text, TrResReaderCases, testing::ValuesIn(kCases),
    [](const testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

TEST(TrResReaderTest, NullStreamAndNullCallback)
{
    Recorder recorder;
    // A null stream is rejected with a failure result.
    EXPECT_EQ(TrResReader().read(nullptr, &recorder), (Result{5, 5}));
    TextStream stream("@include \"a\" @begin @context C @src s @tr t @end", false);
    // A null callback is allowed: the whole stream is still consumed, and the read succeeds.
    EXPECT_EQ(TrResReader().read(&stream, nullptr), (Result{0, 0}));
    EXPECT_TRUE(stream.isEnd());
}
