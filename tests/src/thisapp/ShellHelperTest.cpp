/*
 * Checks that every create and remove call of the shell helper succeeds while its exists queries
 * stay false, even right after a create.
 */
#include "thisapp/ShellHelper.h"

#include <gtest/gtest.h>

namespace {

TEST(ShellHelper, ChangesSucceedAndNothingEverExists)
{
    CShellHelper helper;
    helper.init();
    // The second round runs after retranslateUi, so the same results must hold then too.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(helper.removeShellContextMenu().isOk());
        EXPECT_TRUE(helper.createShellContextMenu().isOk());
        EXPECT_FALSE(helper.existsShellContextMenu());
        EXPECT_TRUE(helper.createAppLink().isOk());
        EXPECT_FALSE(helper.existsAppLink());
        EXPECT_TRUE(helper.removeAppLink().isOk());
        EXPECT_FALSE(helper.existsAppLink());
        helper.retranslateUi();
    }
}

} // namespace
