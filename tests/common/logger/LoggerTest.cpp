/*
 * Tests the logger's level table, its threshold, the reference-counted LogSender singleton, the
 * appender registry, and how LogRec builds and delivers a line. SetUp takes a sender. Tests
 * register RecordingAppender objects, which store every delivered line under their own mutex, then
 * log through LogRec and inspect the stored lines. TearDown sets the level to 0, clears the
 * registry and releases the reference, so the next test's instance() starts from an empty logger.
 */
#include "logger/LogLevel.h"
#include "logger/LogRec.h"
#include "logger/LogSender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <unistd.h>

using nimbral::gen::Result;
using nimbral::gen::Result2;
using nimbral::gen::Result3;
using nimbral::logger::ELogLevel;
using nimbral::logger::internal::LogAppender;
using nimbral::logger::internal::LogAppenders;
using nimbral::logger::internal::LogLine;
using nimbral::logger::internal::LogRec;
using nimbral::logger::internal::LogSender;

namespace {

// Keeps what it receives; optionally runs a hook inside append.
class RecordingAppender : public LogAppender<char>
{
public:
    // autoDelete tells the registry whether clear() or the sender's final release deletes this
    // object. The optional deleted flag lets a test see that destruction happened.
    RecordingAppender(unsigned long long id, bool autoDelete, bool* deleted = nullptr)
        : LogAppender<char>(id)
        , m_autoDelete(autoDelete)
        , m_deleted(deleted)
    { }
    ~RecordingAppender() override
    {
        // A null flag means no test is watching this appender's destruction.
        if (m_deleted != nullptr)
            *m_deleted = true;
    }

    // The hook runs after the guard is released. A hook that reads lines() or re-enters the logger
    // therefore never waits on this non-recursive mutex.
    void append(std::time_t time, unsigned long long pid, unsigned long long threadId, int level, char const* tag,
        char const* text) override
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_lines.push_back({time, pid, threadId, level, tag, text});
        }
        if (onAppend)
            onAppend();
    }
    bool autoDelete() override { return m_autoDelete; }

    // Returns a copy taken under the lock, so a test can inspect lines while other threads keep
    // appending.
    std::vector<LogLine<char>> lines()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_lines;
    }

    // Empty by default. When set, it runs on the delivering thread after the line is stored.
    std::function<void()> onAppend;

private:
    bool m_autoDelete;
    bool* m_deleted;
    std::mutex m_mutex;
    std::vector<LogLine<char>> m_lines;
};

// Each test starts from a fresh logger and gives its creation reference back at the end.
class Logger : public ::testing::Test
{
protected:
    void SetUp() override { sender = LogSender<char>::instance(); }
    // The level is reset and the registry cleared before release, so the next test still starts at
    // level 0 with no appenders, even if the sender lives on.
    void TearDown() override
    {
        if (sender != nullptr) {
            sender->setLevel(0);
            sender->appenders().clear();
            sender->release();
        }
    }

    // The registry owns the returned appender, because autoDelete is true. The pointer stays valid
    // until the registry is cleared or the sender is destroyed.
    RecordingAppender* addRecorder(unsigned long long id = 1)
    {
        auto* appender = new RecordingAppender(id, true);
        EXPECT_EQ(sender->appenders().add(appender), (Result{0, 0}));
        return appender;
    }

    LogSender<char>* sender = nullptr;
};

} // namespace

TEST_F(Logger, LevelNamesHaveFiveLetterShortForms)
{
    // Seven rows cover levels 0 through 6. Levels 7 and -1 have no row.
    ASSERT_EQ(std::size(nimbral::logger::kLogLevelNames), 7u);
    for (int level = 0; level <= 6; ++level) {
        const auto* row = nimbral::logger::findLogLevelName(level);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->level, level);
        EXPECT_EQ(std::string(row->shortName).size(), 5u);
    }
    EXPECT_STREQ(nimbral::logger::findLogLevelName(ELogLevel::Warning)->shortName, "WARNG");
    EXPECT_STREQ(nimbral::logger::findLogLevelName(ELogLevel::Warning)->longName, "WARNING");
    EXPECT_EQ(nimbral::logger::findLogLevelName(7), nullptr);
    EXPECT_EQ(nimbral::logger::findLogLevelName(-1), nullptr);
}

TEST_F(Logger, ThresholdDecidesWhichLevelsPass)
{
    struct Case
    {
        int threshold;
        int highestPassing; // 0: none
    };
    // For threshold 4, levels 1 to 4 pass and 5 and 6 do not. Out-of-range thresholds 7 and -1 let
    // nothing pass, and level 0 never passes.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {4, 4}, {6, 6}, {7, 0}, {-1, 0}};
    for (Case const& c : cases) {
        sender->setLevel(c.threshold);
        EXPECT_FALSE(sender->isEnabled(0)) << "threshold " << c.threshold;
        for (int level = 1; level <= 6; ++level)
            EXPECT_EQ(sender->isEnabled(level), level <= c.highestPassing)
                << "threshold " << c.threshold << " level " << level;
    }
}

TEST_F(Logger, SingletonLivesUntilTheLastReferenceIsReleased)
{
    EXPECT_EQ(LogSender<char>::instance(), sender);
    // addRef and release return the count after the change: 2, then 1.
    EXPECT_EQ(sender->addRef(), 2);
    EXPECT_EQ(sender->release(), 1);
    EXPECT_EQ(LogSender<char>::instance(), sender);

    bool deleted = false;
    ASSERT_EQ(sender->appenders().add(new RecordingAppender(1, true, &deleted)), (Result{0, 0}));
    sender->setLevel(6);
    // Releasing the last reference destroys the sender, and with it every auto-deleting appender,
    // which the flag confirms.
    EXPECT_EQ(sender->release(), 0);
    EXPECT_TRUE(deleted);

    // A fresh logger starts off and empty.
    sender = LogSender<char>::instance();
    EXPECT_FALSE(sender->isEnabled(1));
    bool enabled = false;
    EXPECT_FALSE(sender->appenders().find(1, enabled));
}

TEST_F(Logger, RegistryRefusesNullAndDuplicates)
{
    LogAppenders<char>& registry = sender->appenders();
    // A null appender is refused with {5, 6}. A second add of the same pointer or the same id is
    // refused with {5, 7}.
    EXPECT_EQ(registry.add(nullptr), (Result{5, 6}));

    auto* first = new RecordingAppender(1, true);
    ASSERT_EQ(registry.add(first), (Result{0, 0}));
    EXPECT_EQ(registry.add(first), (Result{5, 7}));

    RecordingAppender sameId(1, true);
    // If this stack object had been accepted with autoDelete true, clear() would delete memory it
    // does not own.
    EXPECT_EQ(registry.add(&sameId), (Result{5, 7})); // refused, so still ours to destroy

    bool enabled = false;
    EXPECT_TRUE(registry.find(1, enabled));
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(registry.find(2, enabled));
}

TEST_F(Logger, ClearDeletesOnlyAutoDeletingAppenders)
{
    bool ownedDeleted = false;
    bool keptDeleted = false;
    // Because kept does not auto-delete, clear() only drops it from the registry, and the test
    // still destroys it.
    RecordingAppender kept(2, false, &keptDeleted);
    ASSERT_EQ(sender->appenders().add(new RecordingAppender(1, true, &ownedDeleted)), (Result{0, 0}));
    ASSERT_EQ(sender->appenders().add(&kept), (Result{0, 0}));

    sender->appenders().clear();
    EXPECT_TRUE(ownedDeleted);
    EXPECT_FALSE(keptDeleted);
    bool enabled = false;
    EXPECT_FALSE(sender->appenders().find(2, enabled));
}

TEST_F(Logger, DisabledAppenderReceivesNothingUntilReEnabled)
{
    sender->setLevel(6);
    RecordingAppender* appender = addRecorder(1);
    sender->appenders().setEnabled(1, false);
    bool enabled = true;
    ASSERT_TRUE(sender->appenders().find(1, enabled));
    EXPECT_FALSE(enabled);

    {
        // The temporary LogRec is destroyed at the end of the statement, and its destruction is
        // what sends the line.
        LogRec<char>(sender, ELogLevel::Error, "t") << "dropped";
    }
    sender->appenders().setEnabled(1, true);
    {
        LogRec<char>(sender, ELogLevel::Error, "t") << "kept";
    }

    auto lines = appender->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "kept");
}

TEST_F(Logger, RecordCarriesItsFieldsAndIsSentOnce)
{
    sender->setLevel(ELogLevel::Information);
    RecordingAppender* appender = addRecorder();
    const std::time_t before = std::time(nullptr);
    {
        LogRec<char> rec(sender, ELogLevel::Warning, "mainwindow");
        // A Result2 prints each pair as primary/secondary, with a comma between pairs: 5/41,0/0.
        rec << "Failed to encrypt/decrypt. Error: " << Result2{{5, 41}, {0, 0}};
        rec.commit(); // the destructor must not send it again
    }
    auto lines = appender->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Failed to encrypt/decrypt. Error: 5/41,0/0");
    EXPECT_EQ(lines[0].tag, "mainwindow");
    EXPECT_EQ(lines[0].level, ELogLevel::Warning);
    EXPECT_EQ(lines[0].pid, static_cast<unsigned long long>(getpid()));
    EXPECT_EQ(lines[0].threadId, static_cast<unsigned long long>(pthread_self()));
    EXPECT_GE(lines[0].time, before);
    EXPECT_LE(lines[0].time, std::time(nullptr));
}

TEST_F(Logger, InsertersFormatAsTheStreamDoes)
{
    sender->setLevel(6);
    RecordingAppender* appender = addRecorder();
    // Null narrow and wide pointers insert nothing. Wide text arrives as UTF-8. hex applies only
    // until dec is inserted, true prints as 1, and endl appends a newline.
    const char* nullText = nullptr;
    const wchar_t* nullWide = nullptr;
    {
        LogRec<char> rec(sender, ELogLevel::Debug, "fmt");
        rec << nullText << nullWide << L"\u00e9t\u00e9 " << std::wstring(L"\u20ac") << " " << -12 << " " << 7u << " "
            << nimbral::logger::hex << 255 << nimbral::logger::dec << " " << 255 << " " << true << " " << Result{-1, 5}
            << " " << Result3{{5, 1}, {0, 0}, {3, 13}} << nimbral::logger::endl;
    }
    auto lines = appender->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "\xc3\xa9t\xc3\xa9 \xe2\x82\xac -12 7 ff 255 1 -1/5 5/1,0/0,3/13\n");
}

// A result is written as its codes alone, in decimal, every pair of it (zero pairs included), whatever the category
// and whatever base the stream was left in: no words of the system's or a library's join them.
TEST_F(Logger, ResultsAreWrittenAsTheirCodesAlone)
{
    struct SCase
    {
        char const* name;
        Result3 result;
        // How many of its pairs are inserted: as a Result, a Result2 or the Result3 itself.
        int pairs;
        // The stream is left in hexadecimal before.
        bool hex;
        char const* text;
    };
    // Each row checks that a result prints only its codes, such as ENOENT as 2 and EACCES as 13,
    // never a message.
    SCase const cases[] = {
        {"no such file, twice", {{3, ENOENT}, {5, 41}, {}}, 2, false, "3/2,5/41"},
        {"a system error alone", {{1, EACCES}, {}, {}}, 1, false, "1/13"},
        {"a library's code", {{50, 6}, {}, {}}, 2, false, "50/6,0/0"},
        {"three pairs, the middle one empty", {{3, 13}, {}, {1, 2}}, 3, false, "3/13,0/0,1/2"},
        {"after a switch to hexadecimal", {{3, 13}, {5, 4003}, {}}, 2, true, "3/13,5/4003"},
    };
    sender->setLevel(6);
    RecordingAppender* appender = addRecorder();
    for (SCase const& c : cases) {
        SCOPED_TRACE(c.name);
        {
            LogRec<char> rec(sender, ELogLevel::Error, "t");
            // A stream left in hexadecimal must still print 4003 as 4003, not in hex.
            if (c.hex)
                rec << nimbral::logger::hex;
            // The pairs count chooses the inserted type: 1 inserts only the primary Result, and 2
            // inserts a Result2 of the first two pairs.
            if (c.pairs == 1)
                rec << c.result.primary;
            else if (c.pairs == 2)
                rec << Result2{c.result.primary, c.result.secondary};
            else
                rec << c.result;
        }
        auto lines = appender->lines();
        ASSERT_FALSE(lines.empty());
        // Every row appends to the same appender, so the newest line is the one this row produced.
        EXPECT_EQ(lines.back().text, c.text);
    }
}

TEST_F(Logger, LevelIsCheckedAgainAtEveryInsertAndAtCommit)
{
    sender->setLevel(6);
    RecordingAppender* appender = addRecorder();
    {
        LogRec<char> rec(sender, ELogLevel::Warning, "t");
        rec << "a" << 1;
        // From here the Warning record is above the Error threshold. The 2 is dropped while the
        // text b is kept, so the record ends as a1bc3.
        sender->setLevel(ELogLevel::Error); // numbers stop, text still goes in
        rec << "b" << 2;
        sender->setLevel(6);
        rec << "c" << 3;
    }
    {
        LogRec<char> rec(sender, ELogLevel::Warning, "t");
        rec << "never sent";
        // The level is checked again when the destructor commits, so lowering it here suppresses
        // the whole record.
        sender->setLevel(ELogLevel::Error);
    }
    auto lines = appender->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "a1bc3");
}

TEST_F(Logger, RecordWithoutSenderWritesNothing)
{
    sender->setLevel(6);
    RecordingAppender* appender = addRecorder();
    {
        // With no sender, inserts and commit do nothing and no appender is reached.
        LogRec<char> rec(nullptr, ELogLevel::Error, "t");
        rec << "text" << 1;
        rec.commit();
    }
    EXPECT_TRUE(appender->lines().empty());
}

TEST_F(Logger, AppendersAreCalledInIdOrderOutsideTheRegistryLock)
{
    sender->setLevel(6);
    std::vector<unsigned long long> order;
    auto* late = new RecordingAppender(7, true);
    auto* early = new RecordingAppender(3, true);
    // late is added first but has the higher id. Delivery order 3 then 7 shows delivery follows id
    // order, not order of addition.
    late->onAppend = [&] {
        order.push_back(7);
        // Clearing the registry from inside a delivery must neither deadlock nor free the appender under us.
        sender->appenders().clear();
    };
    early->onAppend = [&] { order.push_back(3); };
    ASSERT_EQ(sender->appenders().add(late), (Result{0, 0}));
    ASSERT_EQ(sender->appenders().add(early), (Result{0, 0}));

    {
        LogRec<char>(sender, ELogLevel::Error, "t") << "x";
    }
    EXPECT_EQ(order, (std::vector<unsigned long long>{3, 7}));
    bool enabled = false;
    // The clear() issued from inside the hook took effect once delivery finished.
    EXPECT_FALSE(sender->appenders().find(7, enabled));
}

TEST_F(Logger, ManyThreadsLogConcurrently)
{
    sender->setLevel(6);
    RecordingAppender* appender = addRecorder();
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Each iteration fetches the singleton and checks the level before building a
                // record, as a caller of the logger does.
                auto* s = LogSender<char>::instance();
                if (s->isEnabled(ELogLevel::Trace)) {
                    LogRec<char> rec(s, ELogLevel::Trace, "worker");
                    rec << t << ":" << i;
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // All 4 × 200 = 800 lines must arrive, with none lost to concurrent appends.
    EXPECT_EQ(appender->lines().size(), static_cast<std::size_t>(kThreads * kPerThread));
}
