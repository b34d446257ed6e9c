/*
 * Answers the program's dialog requests from queues the test fills beforehand, taking each answer
 * from the front, and logs every request in `asked` with its kind and arguments. A request with
 * nothing queued adds a test failure and returns a refusal (Cancel, an empty optional, false), so
 * the code under test goes on down its cancel path. Answers still queued at destruction are
 * reported as a failure. Print previews paint into a PDF named by the queued answer; progress
 * dialogs record each step and can be told to cancel.
 */
#include "scripteddialogs.h"

#include <QDialog>
#include <QPageSize>
#include <QPrinter>
#include <gtest/gtest.h>
#include <utility>

// Writes a PDF of one 8 by 11 inch page at 600 dots an inch with no margins and the full page
// usable, so painting starts at the paper's corner on a page of 4800 by 6600 device pixels.
void SetUpPdfPrinter(QPrinter &printer, const QString &file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QSizeF(8, 11), QPageSize::Inch));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setFullPage(true);
}

namespace {
// On an empty queue records a failure naming the kind of dialog and returns the fallback, so the
// run carries on.
template <typename T> T take(std::deque<T> &queue, const char *what, T fallback)
{
    if (queue.empty()) {
        ADD_FAILURE() << "unscripted " << what << " dialog";
        return fallback;
    }
    T v = queue.front();
    queue.pop_front();
    return v;
}
} // namespace

ScriptedDialogs::~ScriptedDialogs()
{
    const QStringList unused = unusedAnswers();
    if (!unused.isEmpty())
        ADD_FAILURE() << "scripted answers nobody asked for: " << unused.join(QStringLiteral("; ")).toStdString();
}

// With no onModal callback set, the dialog is reported as unscripted and left untouched.
void ScriptedDialogs::showModal(QDialog &dialog)
{
    if (!onModal) {
        ADD_FAILURE() << "unscripted dialog " << dialog.metaObject()->className();
        return;
    }
    onModal(dialog);
}

// Lists each left-over answer, grouped by kind in a fixed order and in queue order within a kind,
// for the destructor's failure message.
QStringList ScriptedDialogs::unusedAnswers() const
{
    QStringList out;
    for (const MessageResult r : m_messages) {
        switch (r) {
        case MessageResult::Ok:
            out << QStringLiteral("message: Ok");
            break;
        case MessageResult::Cancel:
            out << QStringLiteral("message: Cancel");
            break;
        case MessageResult::Yes:
            out << QStringLiteral("message: Yes");
            break;
        case MessageResult::No:
            out << QStringLiteral("message: No");
            break;
        }
    }
    for (const std::optional<TColor> &c : m_colours)
        out << (c ? QStringLiteral("colour: %1").arg(*c) : QStringLiteral("colour: cancelled"));
    for (const std::optional<FontSpec> &f : m_fonts)
        out << (f ? QStringLiteral("font: chosen") : QStringLiteral("font: cancelled"));
    for (const std::optional<FileChoice> &f : m_files)
        out << (f ? QStringLiteral("file: %1").arg(f->path) : QStringLiteral("file: cancelled"));
    for (const bool ok : m_prints)
        out << (ok ? QStringLiteral("print: ok") : QStringLiteral("print: cancelled"));
    for (const QString &file : m_previews)
        out << QStringLiteral("preview: ") + file;
    return out;
}

QStringList ScriptedDialogs::messageTexts() const
{
    QStringList out;
    for (const AskedDialog &a : asked)
        if (a.kind == QLatin1String("message"))
            out << a.text;
    return out;
}

// A pending progress cancel is not counted here.
bool ScriptedDialogs::allAnswered() const
{
    return m_messages.empty() && m_colours.empty() && m_fonts.empty() && m_files.empty() && m_prints.empty() &&
           m_previews.empty();
}

MessageResult ScriptedDialogs::message(MessageKind kind, const QString &text, MessageButtons buttons)
{
    AskedDialog a;
    a.kind = QStringLiteral("message");
    a.messageKind = kind;
    a.buttons = buttons;
    a.text = text;
    asked << a;
    // An Ok-only notice goes unscripted only while the message queue is empty; once answers are
    // queued, such a notice takes the front one, so a script must hold an answer for each notice
    // asked meanwhile.
    if (buttons == MessageButtons::Ok && m_messages.empty())
        return MessageResult::Ok; // a plain notice needs no scripted answer
    return take(m_messages, "message", MessageResult::Cancel);
}

std::optional<TColor> ScriptedDialogs::chooseColour(TColor initial, const QList<TColor> &customColours)
{
    AskedDialog a;
    a.kind = QStringLiteral("colour");
    a.initialColour = initial;
    a.customColours = customColours;
    asked << a;
    return take(m_colours, "colour", std::optional<TColor>());
}

std::optional<FontSpec> ScriptedDialogs::chooseFont(const FontSpec &initial)
{
    AskedDialog a;
    a.kind = QStringLiteral("font");
    a.initialFont = initial;
    asked << a;
    return take(m_fonts, "font", std::optional<FontSpec>());
}

// Opening, picture opening and saving all take from the one file queue, so their answers must be
// queued in the order the code asks.
std::optional<FileChoice> ScriptedDialogs::openFile(const QString &filter, int filterIndex)
{
    AskedDialog a;
    a.kind = QStringLiteral("open");
    a.text = filter;
    a.filterIndex = filterIndex;
    asked << a;
    return take(m_files, "open", std::optional<FileChoice>());
}

std::optional<FileChoice> ScriptedDialogs::openPicture(const QString &filter, int filterIndex)
{
    AskedDialog a;
    a.kind = QStringLiteral("openPicture");
    a.text = filter;
    a.filterIndex = filterIndex;
    asked << a;
    return take(m_files, "picture", std::optional<FileChoice>());
}

std::optional<FileChoice> ScriptedDialogs::saveFile(const QString &filter, int filterIndex, const QString &proposedName)
{
    AskedDialog a;
    a.kind = QStringLiteral("save");
    a.text = filter;
    a.filterIndex = filterIndex;
    a.proposedName = proposedName;
    asked << a;
    return take(m_files, "save", std::optional<FileChoice>());
}

bool ScriptedDialogs::print(QPrinter &)
{
    AskedDialog a;
    a.kind = QStringLiteral("print");
    asked << a;
    return take(m_prints, "print", false);
}

// The queued answer is a file name: the printer writes a PDF there and the painter runs once, so
// the test can read the file. Without an answer nothing is painted.
void ScriptedDialogs::printPreview(QPrinter &printer, const std::function<void(QPrinter &)> &paint)
{
    AskedDialog a;
    a.kind = QStringLiteral("preview");
    asked << a;
    if (m_previews.empty()) {
        ADD_FAILURE() << "unscripted preview dialog";
        return;
    }
    SetUpPdfPrinter(printer, m_previews.front());
    m_previews.pop_front();
    paint(printer);
}

namespace {
// Records each step in the shared list as "done/total" and each text, marked " [no cancel]" when
// the caller says it cannot be cancelled.
class ScriptedProgress : public ProgressDialog {
public:
    ScriptedProgress(QStringList &shown, qint64 cancelAt, const QString &cancelText)
        : m_shown(shown), m_cancelAt(cancelAt), m_cancelText(cancelText)
    {
    }
    bool update(qint64 done, qint64 total) override
    {
        m_shown << QStringLiteral("%1/%2").arg(done).arg(total);
        // Cancels once done reaches the set point, if no text was set or the current text matches
        // it, and stays cancelled. With the point at 3: update(2, 5) returns true, update(3, 5)
        // and update(4, 5) false. A point of -1 never cancels.
        if (m_cancelAt >= 0 && done >= m_cancelAt && (m_cancelText.isEmpty() || m_text == m_cancelText))
            m_cancelled = true;
        return !m_cancelled;
    }
    void setText(const QString &text, bool cancellable) override
    {
        m_text = text;
        m_shown << (cancellable ? text : text + QStringLiteral(" [no cancel]"));
    }

private:
    // The list passed in by reference; it must outlive this object.
    QStringList &m_shown;
    qint64 m_cancelAt;
    QString m_cancelText;
    QString m_text;
    bool m_cancelled = false;
};
} // namespace

// Takes the pending cancel point and text and resets them to -1 and empty, so a scripted cancel
// applies only to the next progress dialog.
std::unique_ptr<ProgressDialog> ScriptedDialogs::progress(const QString &text)
{
    AskedDialog a;
    a.kind = QStringLiteral("progress");
    a.text = text;
    asked << a;
    const qint64 cancelAt = m_cancelAt;
    m_cancelAt = -1;
    return std::make_unique<ScriptedProgress>(progressShown, cancelAt, std::exchange(m_cancelText, QString()));
}
