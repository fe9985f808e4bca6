// The removal of an encryption's input in the instant of the deletion itself: its last look is at the input's name,
// and nothing but the deletion follows it. What another program does to either file from that look on is not seen,
// as with any deletion: a file renamed over the input goes with it, and a writer of the input that asks then waits
// for the removal and writes into the removed file.
#include "io/UniqueFd.h"
#include "thisapp/FileHelpers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ForkedChild.h"
#include "NameLookMoment.h"
#include "RemovalTestFiles.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using thisapp::ERemoval;

using removaltest::contentsOf;
using removaltest::g_leaseBroken;
using removaltest::noteLeaseBroken;
using removaltest::SJobFiles;
using removaltest::writeFile;

class DeletionInstant : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override { qvtest::actAfterLookAt({}, {}); }

    std::string folder() const { return QFile::encodeName(m_dir.path()).toStdString(); }

    QTemporaryDir m_dir;
};

// Once the removal has had its last look at the input's name, another program renames a new version over the input,
// changes the output's mode, or asks to write the input: the deletion goes ahead, and takes the new version or the
// write with it. Nothing else is asked between that look and the deletion.
TEST_F(DeletionInstant, WhatHappensAfterTheLastLookAtTheNameGoesWithTheInput)
{
    const struct
    {
        char const* name;
        // "rename": a new version renamed over the input; "mode": the output's mode changed; "writer": a program
        // opens the input for writing, and writes "EDIT" once it may.
        char const* act;
    } cases[] = {
        {"a new version renamed over the input", "rename"},
        {"the output's mode changed", "mode"},
        {"a writer of the input", "writer"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const act = c.act;
        std::string const place = folder() + "/" + act;
        ASSERT_EQ(::mkdir(place.c_str(), 0755), 0);
        SJobFiles files;
        ASSERT_EQ(files.make(place), "");
        // Held apart: a file renamed over the input is no longer reached by its name once the input is gone.
        nimbral::io::CUniqueFd renamed;
        pid_t writer = -1;
        g_leaseBroken = 0;
        std::signal(SIGURG, noteLeaseBroken);
        thisapp::SRemovalHooks hooks;
        hooks.afterLastLook = [&] {
            qvtest::actAfterLookAt("in.txt", [&] {
                if (act == "rename") {
                    ASSERT_TRUE(writeFile(files.input + ".new", "new version"));
                    renamed.reset(::open((files.input + ".new").c_str(), O_RDONLY | O_CLOEXEC));
                    ASSERT_EQ(::rename((files.input + ".new").c_str(), files.input.c_str()), 0);
                } else if (act == "mode") {
                    ASSERT_EQ(::chmod(files.output.c_str(), 0600), 0);
                } else {
                    std::string const input = files.input;
                    writer = qvtest::startChild([input] {
                        int const fd = ::open(input.c_str(), O_WRONLY | O_CLOEXEC);
                        return fd >= 0 && ::pwrite(fd, "EDIT", 4, 0) == 4 ? 0 : 1;
                    });
                    // Until its open waits for the removal's lease (the lease's signal), or it has ended.
                    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
                    while (!g_leaseBroken && std::chrono::steady_clock::now() < end
                        && ::waitpid(writer, nullptr, WNOHANG) == 0)
                        ::usleep(1000);
                }
            });
        };

        EXPECT_EQ(int(files.remove(&hooks)), int(ERemoval::RemovedFile));
        EXPECT_EQ(contentsOf(files.input), "gone");
        if (act == "rename") {
            struct stat info = {};
            ASSERT_TRUE(renamed.valid());
            ASSERT_EQ(::fstat(renamed.get(), &info), 0);
            EXPECT_EQ(info.st_nlink, 0u) << "the new version is still named";
        }
        if (act == "writer") {
            int status = 0;
            ASSERT_GT(writer, 0);
            EXPECT_TRUE(g_leaseBroken) << "the writer did not wait for the removal";
            ASSERT_TRUE(qvtest::awaitChild(writer, std::chrono::seconds(10), status));
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer did not write";
        }
        std::signal(SIGURG, SIG_DFL);
    }
}

} // namespace
