#pragma once
// Dialogs that answer from a script and record what was asked, texts
// included. An unscripted question fails the test, and so does an answer
// still queued when the dialogs go: nobody asked for it.
#include "common/dialogs.h"

#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <optional>

struct AskedDialog {
    QString kind; // "message", "colour", "font", "open", "openPicture", "save", "print", "preview", "progress"
    MessageKind messageKind = MessageKind::Information;
    MessageButtons buttons = MessageButtons::Ok;
    QString text; // message text, or the filter of a file dialog
    QString proposedName;
    int filterIndex = 0;
    TColor initialColour = 0;
    QList<TColor> customColours;
    FontSpec initialFont;
};

class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs() = default;
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;
    // Fails the running test for each answer left in the queues.
    ~ScriptedDialogs() override;

    // Queue the next answers, in the order they are asked.
    void answerMessage(MessageResult r) { m_messages.push_back(r); }
    void answerColour(std::optional<TColor> c) { m_colours.push_back(c); }
    void answerFont(std::optional<FontSpec> f) { m_fonts.push_back(f); }
    void answerFile(std::optional<FileChoice> f) { m_files.push_back(f); }
    void answerPrint(bool ok) { m_prints.push_back(ok); }
    // The preview is looked at: its page is drawn onto the printer it was
    // given, as the preview draws it, that printer writing the PDF file
    // `pdfFile` at 600 dpi on a full 8 x 11 inch sheet.
    void answerPreview(const QString &pdfFile) { m_previews.push_back(pdfFile); }
    // The next progress dialog is cancelled once it has shown DONE steps,
    // with TEXT set when one is given.
    void cancelProgressAt(qint64 done, const QString &text = QString())
    {
        m_cancelAt = done;
        m_cancelText = text;
    }
    // What the progress dialogs showed, "DONE/TOTAL" each, and the texts
    // set on them ("TEXT [no cancel]" for one that cannot be cancelled).
    QStringList progressShown;

    QList<AskedDialog> asked;
    // Messages only, for quick checks.
    QStringList messageTexts() const;
    bool allAnswered() const;
    // The answers still queued, one line each, e.g. "message: Yes".
    QStringList unusedAnswers() const;

    MessageResult message(MessageKind kind, const QString &text, MessageButtons buttons) override;
    std::optional<TColor> chooseColour(TColor initial, const QList<TColor> &customColours) override;
    std::optional<FontSpec> chooseFont(const FontSpec &initial) override;
    std::optional<FileChoice> openFile(const QString &filter, int filterIndex) override;
    std::optional<FileChoice> openPicture(const QString &filter, int filterIndex) override;
    std::optional<FileChoice> saveFile(const QString &filter, int filterIndex, const QString &proposedName) override;
    bool print(QPrinter &printer) override;
    void printPreview(QPrinter &printer, const std::function<void(QPrinter &)> &paint) override;

    // The program's own dialogs, shown modally: the test works the dialog's
    // widgets here. A dialog shown with no handler fails the test.
    std::function<void(QDialog &)> onModal;
    void showModal(QDialog &dialog) override;
    std::unique_ptr<ProgressDialog> progress(const QString &text) override;

private:
    std::deque<MessageResult> m_messages;
    std::deque<std::optional<TColor>> m_colours;
    std::deque<std::optional<FontSpec>> m_fonts;
    std::deque<std::optional<FileChoice>> m_files;
    std::deque<bool> m_prints;
    std::deque<QString> m_previews;
    qint64 m_cancelAt = -1;
    QString m_cancelText;
};

// A printer writing the PDF file `file`: 600 dpi, a full 8 x 11 inch sheet
// without margins, 4800 x 6600 printer pixels.
void SetUpPdfPrinter(QPrinter &printer, const QString &file);
