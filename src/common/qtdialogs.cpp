/*
 * Implements Dialogs with Qt's modal dialogs, each parented to m_parent and run through exec(), so
 * each call blocks until the user closes it. Filters arrive as
 * "caption|patterns|caption|patterns"; QtNameFilters turns them into Qt name filters, and
 * runFileDialog maps the caller's 1-based filter index to and from that list. Colours and fonts
 * pass through ResolveColour, ToQFont and FromQFont, and a cancelled chooser gives std::nullopt.
 */
#include "qtdialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

QString NormaliseLineBreaks(const QString &text)
{
    QString t = text;
    // "\n\r" is replaced first so that the pair becomes one break, not two. For example
    // "a\n\rb\r\nc\rd" becomes "a\nb\nc\nd".
    t.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QStringList QtNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Entries are taken in caption and pattern pairs, and a trailing caption without patterns is
    // dropped. For example "Pictures|*.jpg;*.bmp" gives "Pictures (*.jpg *.bmp)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString caption = parts.at(i);
        // Qt separates patterns with spaces, so the semicolons become spaces.
        const QString patterns = QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the last parentheses of the caption;
        // captions that already show them keep their own text.
        if (!caption.contains(QLatin1Char('(')))
            caption += QStringLiteral(" (%1)").arg(patterns);
        out << caption;
    }
    return out;
}

MessageResult QtDialogs::message(MessageKind kind, const QString &text, MessageButtons buttons)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(QStringLiteral("キッチョラ"));
    box.setText(NormaliseLineBreaks(text));
    switch (kind) {
    case MessageKind::Information: box.setIcon(QMessageBox::Information); break;
    case MessageKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageKind::Confirmation: box.setIcon(QMessageBox::Question); break;
    case MessageKind::Error: box.setIcon(QMessageBox::Critical); break;
    }
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Yes is the default button, so pressing Enter confirms.
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int r = box.exec();
    // An Ok box reports Ok however it was closed. In a Yes/No box, any result other than Yes or No
    // is reported as Cancel.
    if (buttons == MessageButtons::Ok)
        return MessageResult::Ok;
    if (r == QMessageBox::Yes)
        return MessageResult::Yes;
    if (r == QMessageBox::No)
        return MessageResult::No;
    return MessageResult::Cancel;
}

std::optional<TColor> QtDialogs::chooseColour(TColor initial, const QList<TColor> &customColours)
{
    // The program's custom colours fill the dialog's slots in order. Slots past customCount() are
    // ignored. These slots are process-wide, so they carry over to later colour dialogs.
    for (int i = 0; i < customColours.size() && i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, ResolveColour(customColours.at(i)));
    const QColor c = QColorDialog::getColor(ResolveColour(initial), m_parent, QStringLiteral("色の設定"));
    // An invalid colour means the user cancelled.
    if (!c.isValid())
        return std::nullopt;
    return Colours::RGB(c.red(), c.green(), c.blue());
}

std::optional<FontSpec> QtDialogs::chooseFont(const FontSpec &initial)
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, ToQFont(initial), m_parent, QStringLiteral("フォントの設定"));
    if (!ok)
        return std::nullopt;
    // The font dialog has no colour, so the result keeps the initial spec's COLOR.
    FontSpec s = FromQFont(f, initial.COLOR);
    return s;
}

namespace {
std::optional<FileChoice> runFileDialog(QWidget *parent, const QString &filter, int filterIndex, bool save,
                                        const QString &proposed, const QString &title)
{
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = QtNameFilters(filter);
    dialog.setNameFilters(filters);
    // filterIndex counts the caption and pattern pairs from 1. A value out of range leaves Qt's
    // own initial choice.
    if (filterIndex >= 1 && filterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(filterIndex - 1));
    if (!proposed.isEmpty())
        dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    FileChoice choice;
    choice.path = dialog.selectedFiles().constFirst();
    // Maps the chosen filter back to a 1-based index. indexOf gives -1 when the filter is not in
    // the list, which becomes 0 and is then raised to 1.
    choice.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (choice.filterIndex < 1)
        choice.filterIndex = 1;
    return choice;
}
} // namespace

std::optional<FileChoice> QtDialogs::openFile(const QString &filter, int filterIndex)
{
    return runFileDialog(m_parent, filter, filterIndex, false, QString(), QStringLiteral("開く"));
}

std::optional<FileChoice> QtDialogs::openPicture(const QString &filter, int filterIndex)
{
    return runFileDialog(m_parent, filter, filterIndex, false, QString(), QStringLiteral("画像を開く"));
}

std::optional<FileChoice> QtDialogs::saveFile(const QString &filter, int filterIndex, const QString &proposedName)
{
    return runFileDialog(m_parent, filter, filterIndex, true, proposedName, QStringLiteral("名前を付けて保存"));
}

bool QtDialogs::print(QPrinter &printer)
{
    QPrintDialog dialog(&printer, m_parent);
    return dialog.exec() == QDialog::Accepted;
}
