#pragma once
// Every modal interaction goes through this interface: the program shows real
// dialogs through QtDialogs, tests answer from a script.
#include "colour.h"
#include "font.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QPrinter;
class QWidget;

enum class MessageKind { Information, Warning, Confirmation, Error };
enum class MessageButtons { Ok, YesNo };
enum class MessageResult { Ok, Yes, No, Cancel };

// A file chosen in an open or save dialog, with the 1-based index of the
// filter that was selected.
struct FileChoice {
    QString path;
    int filterIndex = 1;
};

// A progress dialog with a cancel button, shown from the moment it is made
// until the object goes.
class ProgressDialog {
public:
    virtual ~ProgressDialog() = default;
    // Shows DONE of TOTAL and lets the window take the user's input; false
    // once the user has cancelled.
    virtual bool update(qint64 done, qint64 total) = 0;
    // Shows TEXT in place of the text so far, shown again after a cancel.
    // Without CANCELLABLE the work can no longer be stopped: the cancel
    // button goes.
    virtual void setText(const QString &text, bool cancellable = true)
    {
        (void)text;
        (void)cancellable;
    }
};

// Progress nobody sees and nobody can cancel.
class NoProgress : public ProgressDialog {
public:
    bool update(qint64, qint64) override { return true; }
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual MessageResult message(MessageKind kind, const QString &text, MessageButtons buttons) = 0;

    // The colour dialog, preset to `initial`, offering the custom colours.
    virtual std::optional<TColor> chooseColour(TColor initial, const QList<TColor> &customColours) = 0;

    // The font dialog, preset to `initial`; the chosen font keeps the colour
    // the dialog returns (or the initial one).
    virtual std::optional<FontSpec> chooseFont(const FontSpec &initial) = 0;

    // Filters in the form "caption|*.ext|caption|*.ext". Indexes are 1-based.
    virtual std::optional<FileChoice> openFile(const QString &filter, int filterIndex) = 0;
    virtual std::optional<FileChoice> openPicture(const QString &filter, int filterIndex) = 0;
    // Asks before replacing an existing file.
    virtual std::optional<FileChoice> saveFile(const QString &filter, int filterIndex, const QString &proposedName) = 0;

    // The print dialog for this printer; false when cancelled.
    virtual bool print(QPrinter &printer) = 0;

    // The print preview on this printer: `paint` draws the document onto the
    // printer it is given, for the preview and again for the preview's own
    // print button. Where nothing can be shown (the command-line tool) there
    // is no preview.
    virtual void printPreview(QPrinter &printer, const std::function<void(QPrinter &)> &paint)
    {
        (void)printer;
        (void)paint;
    }

    // A modal progress dialog showing TEXT. Where nobody can cancel (the
    // command line) nothing is shown and the work is never cancelled.
    virtual std::unique_ptr<ProgressDialog> progress(const QString &text)
    {
        (void)text;
        return std::make_unique<NoProgress>();
    }

    // The parent for dialogs the program shows itself.
    virtual QWidget *parentWidget() const { return nullptr; }

    // Shows one of the program's own dialogs (the agreement, the shortcut
    // offer) modally, until it closes.
    virtual void showModal(QDialog &dialog) = 0;
};

// Message texts are written with "\n\r" in places; the box shows one line
// break for it.
QString NormaliseLineBreaks(const QString &text);
