#include "support/scripteddialogs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

// An answer queued for a question the flow never asked means the flow did not
// go where the test thinks: the test fails, naming what was left over.
TEST(ScriptedDialogs, AnswersNobodyAskedForFailTheTest)
{
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            dialogs.answerMessage(MessageResult::Yes);
            dialogs.answerMessage(MessageResult::No);
            EXPECT_EQ(
                dialogs.message(MessageKind::Confirmation, QStringLiteral("保存しますか?"), MessageButtons::YesNo),
                MessageResult::Yes);
            dialogs.answerFile(FileChoice{QStringLiteral("/tmp/b.kch"), 1});
        },
        "scripted answers nobody asked for: message: No; file: /tmp/b.kch");
}
