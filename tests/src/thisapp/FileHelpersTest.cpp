#include "thisapp/FileHelpers.h"
#include "io/UniqueFd.h"
#include "thisapp/ContentsMarks.h"
#include "thisapp/FileDetails.h"
#include "thisapp/FilePathFix.h"
#include "thisapp/InputRead.h"
#include "thisapp/OutputWritten.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ForkedChild.h"
#include "MappedFile.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

class FileHelpers : public ::testing::Test
{
protected:
    QString path(QString const& relative) const { return m_dir.filePath(relative); }

    QString makeFile(QString const& relative, qint64 size,
        QFileDevice::Permissions permissions
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther)
    {
        const QString filePath = path(relative);
        QFile file(filePath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(QByteArray(static_cast<int>(size), 'x')), size);
        file.close();
        EXPECT_TRUE(file.setPermissions(permissions));
        return filePath;
    }

    QTemporaryDir m_dir;
};

// Waits until the clock that file systems stamp files by has passed the last change info tells, so that a change made
// now shows in the file's times: a change within the same tick of that clock leaves them as they were.
void passLastChange(const struct stat& info)
{
    timespec now = {};
    while (::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0
        && (now.tv_sec < info.st_ctim.tv_sec
            || (now.tv_sec == info.st_ctim.tv_sec && now.tv_nsec <= info.st_ctim.tv_nsec)))
        ::usleep(1000);
}

// Writes bytes over the start of the file name, in place, as a tag editor does.
bool overwriteInPlace(const QByteArray& name, const QByteArray& bytes)
{
    const nimbral::io::CUniqueFd file(::open(name.constData(), O_WRONLY | O_CLOEXEC));
    return file.valid() && ::pwrite(file.get(), bytes.constData(), bytes.size(), 0) == bytes.size();
}

TEST_F(FileHelpers, UrlTextIsTheFixedLinkHtml)
{
    EXPECT_EQ(thisapp::urlText(QStringLiteral("Show advanced options"), QStringLiteral("#")),
        QStringLiteral("<html><head/><body><p><a href=\"#\"><span style=\"text-decoration: underline; "
                       "color:#0000ff;\">Show advanced options</span></a></p></body></html>"));
}

TEST_F(FileHelpers, ExistenceTests)
{
    const QString file = makeFile(QStringLiteral("a.txt"), 1);
    EXPECT_FALSE(thisapp::existsFile(QString()));
    EXPECT_FALSE(thisapp::existsDir(QString()));
    EXPECT_TRUE(thisapp::existsFile(file));
    EXPECT_TRUE(thisapp::existsFile(m_dir.path()));
    EXPECT_FALSE(thisapp::existsDir(file));
    EXPECT_TRUE(thisapp::existsDir(m_dir.path()));
    EXPECT_FALSE(thisapp::existsFile(path(QStringLiteral("missing"))));
    EXPECT_FALSE(thisapp::existsDir(path(QStringLiteral("missing"))));
}

TEST_F(FileHelpers, ForceRemoveFile)
{
    const QString readOnly = makeFile(QStringLiteral("ro.txt"), 3, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    thisapp::ERemoval removed = thisapp::ERemoval::Failed;
    EXPECT_TRUE(thisapp::forceRemoveFile(readOnly, &removed));
    EXPECT_EQ(removed, thisapp::ERemoval::RemovedFile);
    EXPECT_FALSE(QFile::exists(readOnly));
    EXPECT_TRUE(thisapp::forceRemoveFile(path(QStringLiteral("missing.txt")), &removed));
    EXPECT_EQ(removed, thisapp::ERemoval::Gone);
}

// A symbolic link is removed as a link: the file it names, read-only here, keeps its contents and its mode, also
// through a second link.
TEST_F(FileHelpers, ForceRemoveFileRemovesALinkAndLeavesItsFile)
{
    const QString target = makeFile(QStringLiteral("target.txt"), 3, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    const QString middle = path(QStringLiteral("middle"));
    ASSERT_TRUE(QFile::link(target, middle));
    const struct
    {
        const char* link;
        QString pointsTo;
    } cases[] = {
        {"to-file", target},
        {"to-link", middle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const QString link = path(QString::fromLatin1(c.link));
        ASSERT_TRUE(QFile::link(c.pointsTo, link));
        thisapp::ERemoval removed = thisapp::ERemoval::Failed;
        EXPECT_TRUE(thisapp::forceRemoveFile(link, &removed));
        EXPECT_EQ(removed, thisapp::ERemoval::RemovedLink);
        EXPECT_FALSE(QFileInfo(link).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(link));
        struct stat info = {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0400u);
        EXPECT_EQ(info.st_size, 3);
    }
}

// A second name of a file: only that name goes. The file stays under its other name with its contents and its mode,
// a set-id bit included, and the removal says so.
TEST_F(FileHelpers, ForceRemoveFileTakesOneNameOfAFileWithOthers)
{
    const struct
    {
        const char* name;
        mode_t mode;
    } cases[] = {
        {"read-only", 0400},
        {"set-group-id", 02750},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString original = makeFile(QStringLiteral("original-%1").arg(QLatin1String(c.name)), 3);
        ASSERT_EQ(::chmod(QFile::encodeName(original).constData(), c.mode), 0);
        const QString input = path(QStringLiteral("in-%1.txt").arg(QLatin1String(c.name)));
        ASSERT_EQ(::link(QFile::encodeName(original).constData(), QFile::encodeName(input).constData()), 0);
        thisapp::ERemoval removed = thisapp::ERemoval::Failed;
        EXPECT_TRUE(thisapp::forceRemoveFile(input, &removed));
        EXPECT_EQ(removed, thisapp::ERemoval::RemovedName);
        EXPECT_FALSE(QFileInfo::exists(input));
        struct stat info = {};
        ASSERT_EQ(::stat(QFile::encodeName(original).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        EXPECT_EQ(info.st_nlink, 1u);
        EXPECT_EQ(info.st_size, 3);
    }
}

// The input of an encryption is removed only while the entry at its name is the file the job read, as it read it, and
// no program holds it for writing; what the removal did is told, a link and a second name as forceRemoveFile removes
// them, with the file judged, and why a kept input was kept: its contents may differ, only its attributes changed, or
// a writer holds it.
TEST_F(FileHelpers, RemoveReadInputTakesOnlyTheFileAsRead)
{
    using thisapp::ERemoval;
    const struct
    {
        const char* name;
        // How the input is named: "file", "link" (a symbolic link to the file read) or "hard link".
        const char* named;
        // What happens once the job has read it: "", "replaced", "appended", "touched" (a new modification time
        // alone), "changed while read" (the job saw another state at its end), "removed"; "time put back" (the same
        // number of bytes written over it, its modification time set back as it was); "another file, same size and
        // times" and "rewritten in the same second" (as on a file system whose times count whole seconds: the other
        // file's, or the rewritten file's, size and times are all the record holds, bar its identity or the
        // nanoseconds); "watched write" (written while watched, every number of the record as it is afterwards:
        // only the watch saw it); "watched read" (read through again while watched); "mode changed" (chmod 600),
        // watched or not (without a watch, nothing rules out a write whose times were put back); "watched hard link"
        // (a second name made for it); "held for writing" (a program has it open for writing while it is removed);
        // "mapped for writing" (mapped shared and writable, its descriptor closed); "watched open for writing"
        // (opened for writing and closed again, nothing written, as touch -a or a program that opens files
        // read-write does).
        const char* change;
        ERemoval outcome;
    } cases[] = {
        {"unchanged", "file", "", ERemoval::RemovedFile},
        {"through a link", "link", "", ERemoval::RemovedLink},
        {"a second name", "hard link", "", ERemoval::RemovedName},
        {"replaced", "file", "replaced", ERemoval::KeptChanged},
        {"appended", "file", "appended", ERemoval::KeptChanged},
        {"touched", "file", "touched", ERemoval::KeptChanged},
        {"changed while read", "file", "changed while read", ERemoval::KeptChanged},
        {"link target appended", "link", "appended", ERemoval::KeptChanged},
        {"removed", "file", "removed", ERemoval::Gone},
        {"time put back", "file", "time put back", ERemoval::KeptChanged},
        {"another file, same size and times", "file", "another file, same size and times", ERemoval::KeptChanged},
        {"rewritten in the same second", "file", "rewritten in the same second", ERemoval::KeptChanged},
        {"watched write", "file", "watched write", ERemoval::KeptChanged},
        {"watched read", "file", "watched read", ERemoval::RemovedFile},
        {"mode changed", "file", "mode changed", ERemoval::KeptChanged},
        {"watched mode change", "file", "watched mode changed", ERemoval::KeptAttributesChanged},
        {"watched hard link", "file", "watched hard link", ERemoval::KeptAttributesChanged},
        {"held for writing", "file", "held for writing", ERemoval::KeptHeldForWriting},
        {"mapped for writing", "file", "mapped for writing", ERemoval::KeptHeldForWriting},
        {"link target held for writing", "link", "held for writing", ERemoval::KeptHeldForWriting},
        {"watched open for writing", "file", "watched open for writing", ERemoval::KeptOpenedForWriting},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QLatin1String(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = makeFile(QLatin1String(c.name) + QStringLiteral("/read.txt"), 10);
        const QByteArray fileName = QFile::encodeName(file);
        QString input = file;
        if (std::string(c.named) != "file") {
            input = folder + QStringLiteral("/input.txt");
            const QByteArray inputName = QFile::encodeName(input);
            ASSERT_EQ(std::string(c.named) == "link" ? ::symlink(fileName.constData(), inputName.constData())
                                                     : ::link(fileName.constData(), inputName.constData()),
                0);
        }
        struct stat read = {};
        ASSERT_EQ(::stat(fileName.constData(), &read), 0);
        thisapp::SInputRead record;
        record.opened = thisapp::SFileState::of(read);
        const std::string change = c.change;
        if (change == "changed while read")
            record.whileRead = thisapp::EFileChange::Contents;
        const nimbral::io::CUniqueFd reading(::open(fileName.constData(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(reading.valid());
        if (change.rfind("watched", 0) == 0) {
            record.watch = thisapp::CFileWatch::onOpenFile(reading.get());
            ASSERT_NE(record.watch, nullptr);
        }
        if (change == "replaced") {
            const QString other = makeFile(QLatin1String(c.name) + QStringLiteral("/new.txt"), 10);
            ASSERT_EQ(::rename(QFile::encodeName(other).constData(), fileName.constData()), 0);
        } else if (change == "appended") {
            QFile appended(file);
            ASSERT_TRUE(appended.open(QIODevice::Append));
            ASSERT_EQ(appended.write("more"), 4);
        } else if (change == "touched") {
            const struct timespec times[2] = {{0, UTIME_OMIT}, {read.st_mtim.tv_sec + 1, read.st_mtim.tv_nsec}};
            ASSERT_EQ(::utimensat(AT_FDCWD, fileName.constData(), times, 0), 0);
        } else if (change == "removed") {
            ASSERT_TRUE(QFile::remove(file));
        } else if (change == "time put back" || change == "rewritten in the same second" || change == "watched write") {
            passLastChange(read);
            ASSERT_TRUE(overwriteInPlace(fileName, "0123456789"));
            if (change == "time put back") {
                const struct timespec times[2] = {read.st_atim, read.st_mtim};
                ASSERT_EQ(::utimensat(AT_FDCWD, fileName.constData(), times, 0), 0);
            }
        } else if (change == "another file, same size and times") {
            const QString other = makeFile(QLatin1String(c.name) + QStringLiteral("/new.txt"), 10);
            ASSERT_EQ(::rename(QFile::encodeName(other).constData(), fileName.constData()), 0);
        } else if (change == "watched read") {
            char buffer[16];
            ASSERT_EQ(::pread(reading.get(), buffer, sizeof buffer, 0), 10);
        } else if (change == "mode changed" || change == "watched mode changed") {
            ASSERT_EQ(::chmod(fileName.constData(), 0600), 0);
        } else if (change == "watched hard link") {
            ASSERT_EQ(::link(fileName.constData(), (fileName + ".second").constData()), 0);
        } else if (change == "watched open for writing") {
            ASSERT_EQ(::close(::open(fileName.constData(), O_WRONLY | O_CLOEXEC)), 0);
        }
        // A writer that stays while the removal is judged: a descriptor, or a mapping that outlives its own.
        nimbral::io::CUniqueFd writer;
        qvtest::MappedFile mapped;
        if (change == "held for writing") {
            writer.reset(::open(fileName.constData(), O_WRONLY | O_CLOEXEC));
            ASSERT_TRUE(writer.valid());
        } else if (change == "mapped for writing") {
            ASSERT_TRUE(mapped.mapShared(fileName.constData()));
        }
        struct stat now = {};
        if (change == "another file, same size and times" || change == "rewritten in the same second"
            || change == "watched write") {
            ASSERT_EQ(::stat(fileName.constData(), &now), 0);
            const thisapp::SFileState after = thisapp::SFileState::of(now);
            if (change == "another file, same size and times") {
                record.opened = after;
                record.opened.id = thisapp::internal::SFileId::fromStat(read);
            } else if (change == "rewritten in the same second") {
                record.opened.stamp.seconds = after.stamp.seconds;
                record.opened.changedSeconds = after.changedSeconds;
                ASSERT_NE(record.opened, after);
            } else {
                record.opened = after;
            }
        }

        const thisapp::SInputRemoval removal = thisapp::removeReadInput(input, record);

        EXPECT_EQ(removal.outcome, c.outcome);
        EXPECT_EQ(removal.file,
            std::string(c.named) == "link" && change.empty() ? QFileInfo(file).canonicalFilePath() : input);
        const bool kept = c.outcome == ERemoval::KeptChanged || c.outcome == ERemoval::KeptAttributesChanged
            || c.outcome == ERemoval::KeptHeldForWriting || c.outcome == ERemoval::KeptOpenedForWriting;
        EXPECT_EQ(QFileInfo::exists(input) || QFileInfo(input).isSymLink(), kept);
        EXPECT_EQ(QFileInfo::exists(file), kept || std::string(c.named) != "file");
    }
}

// The output of an encryption vouches for its input only while it stands at its path as the job left it: the same file,
// in the same state, with the same contents mark. Reached as the job reached it, through a link at its path too.
TEST_F(FileHelpers, OutputStandsAsWrittenOnlyAsTheJobLeftIt)
{
    const struct
    {
        const char* name;
        // What happens to the output once the job has left it: "", "removed", "replaced" (another file renamed over
        // it), "time put back" (written over in place, its modification time set back), "marked" (the record holds
        // a contents mark the file no longer carries, as after another job's write in place within one second),
        // "another file, same size and times" (as on a file system whose times count whole seconds: only the file's
        // identity tells, and it is told as another file), "watched write" (written while watched, the record taken
        // afterwards: only the watch saw it), "watched open for writing" (opened for writing and closed again, nothing
        // written).
        const char* change;
        bool throughLink;
        thisapp::EOutputNow now;
    } cases[] = {
        {"unchanged", "", false, thisapp::EOutputNow::AsWritten},
        {"through a link", "", true, thisapp::EOutputNow::AsWritten},
        {"removed", "removed", false, thisapp::EOutputNow::Changed},
        {"replaced", "replaced", false, thisapp::EOutputNow::Changed},
        {"time put back", "time put back", false, thisapp::EOutputNow::Changed},
        {"marked", "marked", false, thisapp::EOutputNow::Changed},
        {"another file, same size and times", "another file, same size and times", false,
            thisapp::EOutputNow::OtherFile},
        {"watched write", "watched write", false, thisapp::EOutputNow::Changed},
        {"watched open for writing", "watched open for writing", false, thisapp::EOutputNow::OpenedForWriting},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QLatin1String(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString output = makeFile(QLatin1String(c.name) + QStringLiteral("/out.enc"), 10);
        const QByteArray name = QFile::encodeName(output);
        QString named = output;
        if (c.throughLink) {
            named = folder + QStringLiteral("/link.enc");
            ASSERT_EQ(::symlink("out.enc", QFile::encodeName(named).constData()), 0);
        }
        struct stat left = {};
        ASSERT_EQ(::stat(name.constData(), &left), 0);
        thisapp::SOutputWritten written;
        written.state = thisapp::SFileState::of(left);
        const std::string change = c.change;
        const nimbral::io::CUniqueFd watched(::open(name.constData(), O_RDONLY | O_CLOEXEC));
        if (change.rfind("watched", 0) == 0) {
            written.watch = thisapp::CFileWatch::onOpenFile(watched.get());
            ASSERT_NE(written.watch, nullptr);
        }
        if (change == "removed") {
            ASSERT_TRUE(QFile::remove(output));
        } else if (change == "replaced") {
            const QString other = makeFile(QLatin1String(c.name) + QStringLiteral("/other.enc"), 10);
            ASSERT_EQ(::rename(QFile::encodeName(other).constData(), name.constData()), 0);
        } else if (change == "time put back") {
            passLastChange(left);
            ASSERT_TRUE(overwriteInPlace(name, "0123456789"));
            const struct timespec times[2] = {left.st_atim, left.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
        } else if (change == "marked") {
            written.contentsMark = "a mark of another job's";
        } else if (change == "another file, same size and times") {
            const QString other = makeFile(QLatin1String(c.name) + QStringLiteral("/other.enc"), 10);
            ASSERT_EQ(::rename(QFile::encodeName(other).constData(), name.constData()), 0);
            struct stat now = {};
            ASSERT_EQ(::stat(name.constData(), &now), 0);
            written.state = thisapp::SFileState::of(now);
            written.state.id = thisapp::internal::SFileId::fromStat(left);
        } else if (change == "watched write") {
            ASSERT_TRUE(overwriteInPlace(name, "0123456789"));
            struct stat now = {};
            ASSERT_EQ(::stat(name.constData(), &now), 0);
            written.state = thisapp::SFileState::of(now);
        } else if (change == "watched open for writing") {
            ASSERT_EQ(::close(::open(name.constData(), O_WRONLY | O_CLOEXEC)), 0);
        }

        EXPECT_EQ(thisapp::outputNow(named, written), c.now);
    }
}

// The input's removal walks to the input as output paths are walked: a path through another user's link in a shared
// folder is refused even where what it leads to is the file the job read (the link could lead anywhere the moment
// after), and so is another user's file in a shared folder. Both are kept, for the superuser and an ordinary user.
TEST_F(FileHelpers, RemoveReadInputKeepsWhatTheSharedFolderRuleRefuses)
{
    if (!qvtest::canSwitchUser())
        GTEST_SKIP() << "needs the superuser to play two users";
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    const auto makeFolder = [](const QByteArray& name, mode_t mode, uid_t owner) {
        return ::mkdir(name.constData(), 0700) == 0 && ::chown(name.constData(), owner, owner) == 0
            && ::chmod(name.constData(), mode) == 0;
    };
    for (const bool ordinary : {false, true}) {
        const uid_t runner = ordinary ? qvtest::kUnprivilegedUid : 0;
        for (const bool throughLink : {true, false}) {
            SCOPED_TRACE(std::string(ordinary ? "an ordinary user, " : "the superuser, ")
                + (throughLink ? "another user's link on the way" : "another user's file"));
            const QByteArray top = QFile::encodeName(
                path(QStringLiteral("%1-%2").arg(int(ordinary)).arg(throughLink ? "link" : "file")));
            const QByteArray shared = top + "/shared";
            ASSERT_TRUE(makeFolder(top, 0755, 0));
            ASSERT_TRUE(makeFolder(shared, 01777, throughLink ? qvtest::kOtherUid : 0));
            QByteArray file = shared + "/data.img";
            QByteArray input = file;
            uid_t fileOwner = qvtest::kOtherUid;
            if (throughLink) {
                ASSERT_TRUE(makeFolder(top + "/private", 0700, runner));
                file = top + "/private/data.img";
                input = shared + "/sub/data.img";
                fileOwner = runner;
                ASSERT_EQ(::symlink((top + "/private").constData(), (shared + "/sub").constData()), 0);
                ASSERT_EQ(::lchown((shared + "/sub").constData(), qvtest::kOtherUid, qvtest::kOtherGid), 0);
            }
            {
                QFile made(QFile::decodeName(file));
                ASSERT_TRUE(made.open(QIODevice::WriteOnly));
                ASSERT_EQ(made.write("0123456789"), 10);
            }
            ASSERT_EQ(::chown(file.constData(), fileOwner, fileOwner), 0);
            struct stat read = {};
            ASSERT_EQ(::stat(file.constData(), &read), 0);
            thisapp::SInputRead record;
            record.opened = thisapp::SFileState::of(read);
            const auto removal = [&] {
                return std::to_string(int(thisapp::removeReadInput(QFile::decodeName(input), record).outcome));
            };

            const std::string answer = ordinary
                ? qvtest::runAsUser(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid, removal).text
                : removal();

            EXPECT_EQ(answer, std::to_string(int(thisapp::ERemoval::KeptPathRefused)));
            EXPECT_TRUE(QFile::exists(QFile::decodeName(file)));
        }
    }
}

// A folder closed to writing refuses the removal of a file in it: the removal answers false and the file stays. The
// superuser may write anywhere, so an ordinary user plays it.
TEST_F(FileHelpers, ForceRemoveFileFailsWhereTheFolderRefuses)
{
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    const QString closed = path(QStringLiteral("closed"));
    ASSERT_TRUE(QDir().mkpath(closed));
    const QString file = makeFile(QStringLiteral("closed/a.txt"), 10);
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0555), 0);
    const auto removed = [&file] { return thisapp::forceRemoveFile(file) ? std::string("removed") : "refused"; };

    const std::string answer = qvtest::canSwitchUser()
        ? qvtest::runAsUser(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid, removed).text
        : removed();

    EXPECT_EQ(answer, "refused");
    EXPECT_TRUE(QFile::exists(file));
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0755), 0);
}

TEST_F(FileHelpers, CreateDirMakesMissingParents)
{
    EXPECT_FALSE(thisapp::createDir(QString()));
    EXPECT_TRUE(thisapp::createDir(m_dir.path()));
    const QString deep = path(QStringLiteral("x/y/z"));
    EXPECT_TRUE(thisapp::createDir(deep));
    EXPECT_TRUE(QDir(deep).exists());
}

TEST_F(FileHelpers, CreateDirForFile)
{
    EXPECT_FALSE(thisapp::createDirForFile(QString()));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("a"))));
    EXPECT_TRUE(thisapp::createDirForFile(path(QStringLiteral("a/b/c.txt"))));
    EXPECT_TRUE(QDir(path(QStringLiteral("a/b"))).exists());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("a/b/c.txt"))));

    const QString existing = makeFile(QStringLiteral("a/b/c.txt"), 0);
    EXPECT_TRUE(thisapp::createDirForFile(existing));
    EXPECT_FALSE(QDir(existing).exists());
}

// Another user's link in a shared folder, leading to a folder of theirs that everyone may write: no folder of the
// output's is made there, whoever runs it.
TEST_F(FileHelpers, CreateDirForFileMakesNothingThroughAnotherUsersLinkInASharedFolder)
{
    if (!qvtest::canSwitchUser())
        GTEST_SKIP() << "needs the superuser to play two users";
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    const QByteArray shared = QFile::encodeName(path(QStringLiteral("shared")));
    const QByteArray theirs = shared + "/theirs";
    const QByteArray link = shared + "/work";
    ASSERT_EQ(::mkdir(shared.constData(), 0777), 0);
    ASSERT_EQ(::chmod(shared.constData(), 01777), 0);
    ASSERT_EQ(::mkdir(theirs.constData(), 0777), 0);
    ASSERT_EQ(::chmod(theirs.constData(), 0777), 0);
    ASSERT_EQ(::symlink("theirs", link.constData()), 0);
    ASSERT_EQ(::lchown(theirs.constData(), qvtest::kOtherUid, qvtest::kOtherGid), 0);
    ASSERT_EQ(::lchown(link.constData(), qvtest::kOtherUid, qvtest::kOtherGid), 0);
    const QString output = QFile::decodeName(link) + QStringLiteral("/sub/out.txt");

    for (const bool ordinary : {false, true}) {
        SCOPED_TRACE(ordinary ? "an ordinary user" : "the superuser");
        const auto made = [&output] { return thisapp::createDirForFile(output) ? std::string("made") : "refused"; };
        const std::string answer
            = ordinary ? qvtest::runAsUser(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid, made).text : made();
        EXPECT_EQ(answer, "refused");
        EXPECT_FALSE(QDir(QFile::decodeName(theirs) + QStringLiteral("/sub")).exists());
    }
}

// A folder on the way that may not be written: the missing folder cannot be made, and that is told. The superuser may
// write anywhere, so it plays an ordinary user.
TEST_F(FileHelpers, CreateDirForFileFailsWhereAFolderCannotBeMade)
{
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    const QString locked = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
    const QString output = locked + QStringLiteral("/new/out.txt");
    const auto made = [&output] { return thisapp::createDirForFile(output) ? std::string("made") : "refused"; };

    const std::string answer = qvtest::canSwitchUser()
        ? qvtest::runAsUser(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid, made).text
        : made();

    EXPECT_EQ(answer, "refused");
    EXPECT_FALSE(QDir(locked + QStringLiteral("/new")).exists());
}

TEST_F(FileHelpers, CreateDirFailsUnderAFile)
{
    const QString file = makeFile(QStringLiteral("plain"), 1);
    EXPECT_FALSE(thisapp::createDir(file + QStringLiteral("/sub")));
    EXPECT_FALSE(thisapp::createDirForFile(file + QStringLiteral("/sub/c.txt")));
}

TEST_F(FileHelpers, InputDetailsOfAFile)
{
    const QString file = makeFile(QStringLiteral("in.bin"), 1536);
    const QStringList lines = thisapp::inputFileDetails(file).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.first(), QStringLiteral("File size: 1KB 512B"));
    EXPECT_EQ(lines.last(), QStringLiteral("File permissions: -rw-r--r--"));
    EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^Last modified: .+"))).size() == 1);
    EXPECT_FALSE(thisapp::inputFileDetails(file).endsWith(QLatin1Char('\n')));
}

TEST_F(FileHelpers, InputDetailsOfAnEmptyFileAndOfAFolder)
{
    const QString empty = makeFile(QStringLiteral("empty"), 0);
    EXPECT_TRUE(thisapp::inputFileDetails(empty).startsWith(QStringLiteral("File size: 0B\n")));

    const QString folder = path(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString details = thisapp::inputFileDetails(folder);
    EXPECT_FALSE(details.contains(QStringLiteral("File size:")));
}

// The permissions text starts with "-" for every entry, a folder, a pipe and a device too, in the input's and the
// output's details. A link shows its target's bits, as it shows its target's size and dates.
TEST_F(FileHelpers, PermissionsStartWithADashForEveryEntry)
{
    const QString file = makeFile(QStringLiteral("file"), 1);
    const QString folder = path(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray fifo = QFile::encodeName(path(QStringLiteral("fifo")));
    // The modes are set again, so the creation mask of the test's environment does not show in the bits.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0750), 0);
    ASSERT_EQ(::mkfifo(fifo.constData(), 0644), 0);
    ASSERT_EQ(::chmod(fifo.constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(file, path(QStringLiteral("link"))));
    ASSERT_TRUE(QFile::link(folder, path(QStringLiteral("folder link"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("fifo")), path(QStringLiteral("fifo link"))));
    struct SCase
    {
        QString path;
        const char* permissions;
    };
    const SCase cases[] = {
        {file, "-rw-r--r--"},
        {folder, "-rwxr-x---"},
        {path(QStringLiteral("fifo")), "-rw-r--r--"},
        {path(QStringLiteral("link")), "-rw-r--r--"},
        {path(QStringLiteral("folder link")), "-rwxr-x---"},
        {path(QStringLiteral("fifo link")), "-rw-r--r--"},
        {QStringLiteral("/dev/null"), "-rw-rw-rw-"},
    };
    const QString label = QStringLiteral("File permissions: ");
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        for (const QString& details : {thisapp::inputFileDetails(c.path), thisapp::outputFileDetails(c.path)})
            EXPECT_EQ(details.section(QLatin1Char('\n'), -1), label + QLatin1String(c.permissions));
    }
}

// Dates read in Qt's text date form, whatever language the program is in, for a file and a folder alike; the input has
// all three dates, the output only the creation date.
TEST_F(FileHelpers, DetailsDatesInQtTextDateForm)
{
    const QDateTime modified(QDate(2026, 12, 13), QTime(20, 58, 7));
    const QDateTime read(QDate(2027, 1, 2), QTime(3, 4, 5));
    const QString file = makeFile(QStringLiteral("dated.txt"), 3);
    const QString folder = path(QStringLiteral("dated folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const timespec times[2]
        = {{static_cast<time_t>(read.toSecsSinceEpoch()), 0}, {static_cast<time_t>(modified.toSecsSinceEpoch()), 0}};
    for (const QString& entry : {file, folder})
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(entry).constData(), times, 0), 0);

    // What a switch to German does to Qt's widgets.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct SCase
    {
        const char* name;
        QString details;
        bool allDates;
    };
    const SCase cases[] = {
        {"input file", thisapp::inputFileDetails(file), true},
        {"input folder", thisapp::inputFileDetails(folder), true},
        {"output file", thisapp::outputFileDetails(file), false},
        {"output folder", thisapp::outputFileDetails(folder), false},
    };
    QLocale::setDefault(before);

    const QRegularExpression created(
        QStringLiteral("^Created: [A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3]?\\d \\d\\d:\\d\\d:\\d\\d \\d{4}$"));
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = c.details.split(QLatin1Char('\n'));
        EXPECT_EQ(lines.filter(created).size(), 1) << c.details.toStdString();
        EXPECT_EQ(lines.contains(QStringLiteral("Last modified: Sun Dec 13 20:58:07 2026")), c.allDates)
            << c.details.toStdString();
        EXPECT_EQ(lines.contains(QStringLiteral("Last read: Sat Jan 2 03:04:05 2027")), c.allDates)
            << c.details.toStdString();
    }
}

TEST_F(FileHelpers, InputDetailsOfAMissingFile)
{
    EXPECT_EQ(thisapp::inputFileDetails(path(QStringLiteral("missing"))), QStringLiteral("File not found"));
}

TEST_F(FileHelpers, OutputDetails)
{
    EXPECT_EQ(thisapp::outputFileDetails(path(QStringLiteral("missing")), 5), QString());

    const QString empty = makeFile(QStringLiteral("out.enc"), 0);
    EXPECT_TRUE(thisapp::outputFileDetails(empty, 40000).startsWith(QStringLiteral("Processed bytes: 39KB 64B\n")));
    const QString noSize = thisapp::outputFileDetails(empty);
    EXPECT_FALSE(noSize.contains(QStringLiteral("bytes:")));
    EXPECT_FALSE(noSize.contains(QStringLiteral("size:")));
    EXPECT_FALSE(noSize.contains(QStringLiteral("Last modified:")));
    EXPECT_FALSE(noSize.contains(QStringLiteral("Last read:")));
    EXPECT_TRUE(noSize.endsWith(QStringLiteral("File permissions: -rw-r--r--")));

    const QString full = makeFile(QStringLiteral("full.enc"), 2048);
    EXPECT_TRUE(thisapp::outputFileDetails(full, 40000).startsWith(QStringLiteral("File size: 2KB 0B\n")));
}

TEST(FixFilePath, KeepsTheRootOfAFileUrl)
{
    struct SCase
    {
        QString in;
        QString out;
        bool changed;
    };
    const SCase cases[] = {
        {QStringLiteral("file:///Users/me/a.txt"), QStringLiteral("/Users/me/a.txt"), true},
        {QStringLiteral("File:///Users/me/a.txt"), QStringLiteral("File:///Users/me/a.txt"), false},
        {QStringLiteral("/Users/me/a.txt"), QStringLiteral("/Users/me/a.txt"), false},
        {QStringLiteral("file://host/a.txt"), QStringLiteral("file://host/a.txt"), false},
        {QString(), QString(), false},
    };
    for (const SCase& c : cases) {
        QString path = c.in;
        EXPECT_EQ(nimbral::qfile::fixFilePath(path), c.changed) << c.in.toStdString();
        EXPECT_EQ(path, c.out) << c.in.toStdString();
    }
}

} // namespace
