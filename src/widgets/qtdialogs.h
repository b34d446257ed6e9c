#pragma once
#include "common/dialogs.h"

#include <QStringList>

// The real dialogs, parented to the main window.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParentWidget(QWidget *parent) { m_parent = parent; }

    MessageResult message(MessageKind kind, const QString &text, MessageButtons buttons) override;
    // Our own colour dialog with all the custom colours; an empty list keeps
    // the ones the dialog offered last (the twenty standard ones at first).
    std::optional<TColor> chooseColour(TColor initial, const QList<TColor> &customColours) override;
    // Our own font dialog: family, style, size, colour and a sample.
    std::optional<FontSpec> chooseFont(const FontSpec &initial) override;
    // The file dialogs start in the folder where the user last chose a file
    // in this run, else in the Documents folder (Pictures for photos). A save
    // dialog gives a name without an extension that of the chosen file type.
    std::optional<FileChoice> openFile(const QString &filter, int filterIndex) override;
    std::optional<FileChoice> openPicture(const QString &filter, int filterIndex) override;
    std::optional<FileChoice> saveFile(const QString &filter, int filterIndex, const QString &proposedName) override;
    bool print(QPrinter &printer) override;
    // Qt's print preview dialog.
    void printPreview(QPrinter &printer, const std::function<void(QPrinter &)> &paint) override;
    std::unique_ptr<ProgressDialog> progress(const QString &text) override;
    QWidget *parentWidget() const override { return m_parent; }
    void showModal(QDialog &dialog) override;

private:
    enum class FileKind { Open, Picture, Save };
    std::optional<FileChoice> runFileDialog(FileKind kind, const QString &filter, int filterIndex,
                                            const QString &proposed);
    QString startFolder(FileKind kind) const;
    QList<TColor> offeredColours(const QList<TColor> &given);

    QWidget *m_parent;
    QString m_lastFolder;
    QList<TColor> m_customColours;
};

// Turns "caption|*.a|caption|*.b" into Qt's name filters.
QStringList QtNameFilters(const QString &filter);

// The 1-based position of the file type a dialog reports as chosen. `shown`
// is the list the dialog holds (Qt tidies the blanks of the captions it is
// given), `given` the list it was given; the text is found in the first, else
// by its blanks-normalised text in the second. Throws KitchoraError when it
// is in neither: a file type the program cannot tell is never taken for
// another.
int NameFilterIndex(const QStringList &shown, const QStringList &given, const QString &selected);
