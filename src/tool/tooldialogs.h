#pragma once
// The dialogs of the command-line tool: nobody is there to answer, so the
// tool answers for the script. The save question is answered "Yes"; a print
// dialog is not expected (a PDF is written without one); a message that
// only informs (kind Information, button OK) is printed on standard error and
// the command goes on. Every other
// message or dialog is something the command did not expect: its text is
// kept, the safe answer given (No, Ok or cancel), and the tool reports the
// text as the command's error.
#include "common/dialogs.h"

#include <QString>
#include <QStringList>

class ToolDialogs : public Dialogs {
public:
    // Texts of the messages and dialogs no answer was planned for, one line
    // each, in the order they came.
    QStringList unexpected;

    // Throws KitchoraError with the first unexpected text, and forgets them.
    void raiseUnexpected();

    MessageResult message(MessageKind kind, const QString &text, MessageButtons buttons) override;
    std::optional<TColor> chooseColour(TColor initial, const QList<TColor> &customColours) override;
    std::optional<FontSpec> chooseFont(const FontSpec &initial) override;
    std::optional<FileChoice> openFile(const QString &filter, int filterIndex) override;
    std::optional<FileChoice> openPicture(const QString &filter, int filterIndex) override;
    std::optional<FileChoice> saveFile(const QString &filter, int filterIndex, const QString &proposedName) override;
    bool print(QPrinter &printer) override;
    // The tool has no window and so no dialogs of its own to show.
    void showModal(QDialog &) override {}
};

// A message on one line: its line breaks (also the "\n\r" pairs) and tabs
// become single blanks.
QString OneLine(const QString &text);
