// Qt's print preview dialog as QtDialogs shows it.
#include "widgets/qtdialogs.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>
#include <gtest/gtest.h>

TEST(PrintPreviewDialog, ShowsThePagesThePaintDrawsWithItsOwnPrintButton)
{
    QtDialogs dialogs;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    int paints = 0;
    const auto paint = [&paints](QPrinter &p) {
        ++paints;
        QPainter painter(&p);
        painter.fillRect(QRect(0, 0, 100, 100), Qt::red);
    };

    bool seen = false;
    int pages = -1;
    bool printAction = false;
    // printPreview blocks inside the modal dialog's event loop, so this timer inspects the dialog
    // from within that loop; rejecting it on the first tick that finds it ends printPreview, and
    // without the reject the test would never return.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *shown = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!shown)
            return;
        seen = true;
        // The page count is read from the preview widget because the paint callback fills one
        // rectangle on one page, so one page is expected.
        if (auto *preview = shown->findChild<QPrintPreviewWidget *>())
            pages = preview->pageCount();
        // Any action whose text contains "Print" in any case counts, so the check does not depend
        // on the exact label or icon.
        for (QAction *a : shown->findChildren<QAction *>())
            printAction = printAction || a->text().contains(QStringLiteral("Print"), Qt::CaseInsensitive);
        shown->reject();
    });
    poll.start();
    dialogs.printPreview(printer, paint);
    poll.stop();

    ASSERT_TRUE(seen) << "no print preview dialog was shown";
    EXPECT_GE(paints, 1);
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(printAction);
}
