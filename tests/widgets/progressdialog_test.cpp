// The progress dialog of the Qt dialogs, through its own widgets.
#include "widgets/qtdialogs.h"

#include <QApplication>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

TEST(ProgressDialog, ShowsTheStepsAndItsCancelButtonStopsTheWork)
{
    QWidget window;
    window.show();
    QtDialogs dialogs(&window);
    // The text ends in "\n\r", and the label check below expects only the "\r" to be dropped.
    std::unique_ptr<ProgressDialog> progress = dialogs.progress(QStringLiteral("追加しています...\n\r"));
    auto *shown = window.findChild<QProgressDialog *>();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->labelText(), QStringLiteral("追加しています...\n"));
    EXPECT_EQ(shown->windowModality(), Qt::WindowModal);
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("キッチョラ"));

    // A quarter of the work (25 of 100) shows as value × 4 = maximum; only the ratio is checked,
    // so the dialog may scale the numbers.
    EXPECT_TRUE(progress->update(25, 100));
    EXPECT_EQ(shown->value() * 4, shown->maximum());
    // Steps beyond what 32 bits hold.
    EXPECT_TRUE(progress->update(qint64(3) << 32, qint64(4) << 32));
    EXPECT_EQ(shown->value() * 4, shown->maximum() * 3);

    auto *cancel = shown->findChild<QPushButton *>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("キャンセル"));
    // A stage of its own says what it does.
    progress->setText(QStringLiteral("展開しています..."));
    EXPECT_EQ(shown->labelText(), QStringLiteral("展開しています..."));
    EXPECT_TRUE(shown->isVisible());

    cancel->click();
    // Once cancel is clicked, update returns false to tell the work to stop, while still showing
    // the step.
    EXPECT_FALSE(progress->update(80, 100));

    // What the work does about the cancel shows, and cannot be cancelled.
    progress->setText(QStringLiteral("中止しています..."), false);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->labelText(), QStringLiteral("中止しています..."));
    EXPECT_EQ(shown->findChild<QPushButton *>(), nullptr);
    EXPECT_FALSE(progress->update(1, 2));
    EXPECT_EQ(shown->value() * 2, shown->maximum());

    // Destroying the ProgressDialog must also remove the QProgressDialog child from the window.
    progress.reset();
    EXPECT_EQ(window.findChild<QProgressDialog *>(), nullptr);
}

TEST(ProgressDialog, WhereNobodyCanCancelNothingIsShownAndNothingStops)
{
    // Plain does not override progress, so the base Dialogs version is used.
    struct Plain : Dialogs {
        MessageResult message(MessageKind, const QString &, MessageButtons) override { return MessageResult::Ok; }
        std::optional<TColor> chooseColour(TColor, const QList<TColor> &) override { return {}; }
        std::optional<FontSpec> chooseFont(const FontSpec &) override { return {}; }
        std::optional<FileChoice> openFile(const QString &, int) override { return {}; }
        std::optional<FileChoice> openPicture(const QString &, int) override { return {}; }
        std::optional<FileChoice> saveFile(const QString &, int, const QString &) override { return {}; }
        void showModal(QDialog &) override {}
        bool print(QPrinter &) override { return false; }
    } plain;
    // The top-level widget count taken before and after shows that the base progress opens no
    // window, and update returning true means the work is never stopped.
    const int before = int(QApplication::topLevelWidgets().size());
    const std::unique_ptr<ProgressDialog> progress = plain.progress(QStringLiteral("x"));
    EXPECT_TRUE(progress->update(1, 2));
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), before);
}
