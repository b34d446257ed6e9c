#include "qtdialogs.h"

#include "colourdialog.h"
#include "common/errors.h"
#include "fontdialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QStandardPaths>

namespace {

// The title of the program's own boxes.
const QString kBoxTitle = QStringLiteral("キッチョラ");

class QtProgress : public ProgressDialog {
public:
    QtProgress(const QString &text, QWidget *parent)
        : m_dialog(NormaliseLineBreaks(text), QStringLiteral("キャンセル"), 0, kSteps, parent)
    {
        m_dialog.setWindowTitle(kBoxTitle);
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setAutoReset(false);
        m_dialog.setAutoClose(false);
        m_dialog.setMinimumDuration(0);
        m_dialog.setValue(0);
        m_dialog.show();
    }
    bool update(qint64 done, qint64 total) override
    {
        // The dialog (and the events it lets through) only when the bar
        // moves: a restore reports every file.
        const int value = total > 0 ? int(qBound<qint64>(0, done, total) * kSteps / total) : 0;
        if (value != m_dialog.value())
            m_dialog.setValue(value);
        return !m_dialog.wasCanceled();
    }
    void setText(const QString &text, bool cancellable) override
    {
        m_dialog.setLabelText(NormaliseLineBreaks(text));
        if (!cancellable)
            m_dialog.setCancelButton(nullptr);
        // A cancel hides the dialog; what the work does about it is shown.
        if (!m_dialog.isVisible())
            m_dialog.show();
        QCoreApplication::processEvents();
    }

private:
    static constexpr int kSteps = 1000;
    QProgressDialog m_dialog;
};

} // namespace

std::unique_ptr<ProgressDialog> QtDialogs::progress(const QString &text)
{
    return std::make_unique<QtProgress>(text, m_parent);
}

QStringList QtNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString caption = parts.at(i);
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
    box.setWindowTitle(kBoxTitle);
    box.setText(NormaliseLineBreaks(text));
    switch (kind) {
    case MessageKind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageKind::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    case MessageKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int r = box.exec();
    if (buttons == MessageButtons::Ok)
        return MessageResult::Ok;
    if (r == QMessageBox::Yes)
        return MessageResult::Yes;
    if (r == QMessageBox::No)
        return MessageResult::No;
    return MessageResult::Cancel;
}

QList<TColor> QtDialogs::offeredColours(const QList<TColor> &given)
{
    // Like one dialog shared by the whole program: colours given once are
    // offered until others are given.
    if (!given.isEmpty())
        m_customColours = given;
    return m_customColours.isEmpty() ? StandardCustomColours() : m_customColours;
}

std::optional<TColor> QtDialogs::chooseColour(TColor initial, const QList<TColor> &customColours)
{
    ColourDialog dialog(initial, offeredColours(customColours), m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.colour();
}

std::optional<FontSpec> QtDialogs::chooseFont(const FontSpec &initial)
{
    FontDialog dialog(initial, offeredColours({}), m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.font();
}

int NameFilterIndex(const QStringList &shown, const QStringList &given, const QString &selected)
{
    const qsizetype i = shown.indexOf(selected);
    if (i >= 0 && (shown.size() == given.size() || given.isEmpty()))
        return static_cast<int>(i) + 1;
    const QString wanted = selected.simplified();
    for (qsizetype j = 0; j < given.size(); ++j) {
        if (given.at(j).simplified() == wanted)
            return static_cast<int>(j) + 1;
    }
    throw KitchoraError(QStringLiteral("選ばれたファイルの種類「%1」が分かりません。\n"
                                       "もう一度、一覧からファイルの種類を選んでください。")
                            .arg(selected));
}

namespace {

// A file type of the program's filter text: its caption and the extensions
// of its patterns ("*.kch" gives "kch").
struct TypeEntry {
    QString caption;
    QStringList extensions;
};

QList<TypeEntry> TypeEntries(const QString &filter)
{
    const QStringList captions = QtNameFilters(filter);
    const QStringList parts = filter.split(QLatin1Char('|'));
    QList<TypeEntry> types;
    for (qsizetype i = 0; i < captions.size(); ++i) {
        TypeEntry t;
        t.caption = captions.at(i);
        for (const QString &pattern : parts.at(2 * i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString p = pattern.trimmed();
            if (p.startsWith(QStringLiteral("*.")) && p.size() > 2 && !p.mid(2).contains(QLatin1Char('*')))
                t.extensions << p.mid(2);
        }
        types << t;
    }
    return types;
}

// The Qt file dialog (never the desktop's own, whose file-type list and
// names follow other rules) with the file-type rules of a save dialog: the
// name carries the extension of the chosen type.
class FileDialog : public QFileDialog {
public:
    FileDialog(QWidget *parent, const QString &title, const QList<TypeEntry> &types)
        : QFileDialog(parent, title), m_types(types)
    {
        setOption(QFileDialog::DontUseNativeDialog);
        QStringList captions;
        for (const TypeEntry &t : types)
            captions << t.caption;
        setNameFilters(captions);
        m_given = captions;
        m_nameEdit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (auto *combo = findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
            // Qt rewrites the name as soon as another type is chosen, and
            // takes anything after a dot for an extension ("No.1カレー"
            // becomes "No.bmp"): the name before the change is kept here and
            // given the new type's extension by our own rule.
            connect(combo, &QComboBox::currentIndexChanged, this, [this] {
                if (m_nameEdit)
                    m_nameBefore = m_nameEdit->text();
            });
        }
        connect(this, &QFileDialog::filterSelected, this, [this] { typeChosen(); });
    }

    // The 1-based position of the chosen file type.
    int chosenType() const
    {
        if (m_types.isEmpty())
            return 1;
        return NameFilterIndex(nameFilters(), m_given, selectedNameFilter());
    }

    void selectType(int index)
    {
        const QStringList shown = nameFilters();
        if (shown.isEmpty())
            return;
        selectNameFilter(shown.at(index - 1));
        if (chosenType() != index)
            throw KitchoraError(
                QStringLiteral("ファイルの種類「%1」を選んでおけませんでした。").arg(shown.at(index - 1)));
        setDefaultSuffix(extensionOf(index));
    }

    // The proposed name with the extension of the chosen type. A slash in
    // it (a dish "和風/洋風") would name a folder: it is shown full-width.
    void proposeName(const QString &name)
    {
        if (name.isEmpty())
            return;
        const QString plain = QString(name).replace(QLatin1Char('/'), QChar(0xFF0F));
        selectFile(acceptMode() == AcceptSave ? withExtension(plain, chosenType(), false) : plain);
    }

    void accept() override
    {
        if (acceptMode() == AcceptSave && m_nameEdit) {
            try {
                const QString text = m_nameEdit->text();
                // A quoted list or a folder is Qt's to handle.
                const bool oneFile = !text.isEmpty() && !text.startsWith(QLatin1Char('"')) &&
                                     !QFileInfo(QDir(directory()).absoluteFilePath(text)).isDir();
                // A name typed with the extension of another type asks for
                // that type: "page.bmp" is a bitmap whatever the list shows.
                if (oneFile)
                    chooseTypeOf(text);
                const int index = chosenType();
                setDefaultSuffix(extensionOf(index));
                if (oneFile)
                    setName(withExtension(text, index, false));
            } catch (const KitchoraError &) {
                // The caller reports the type it cannot tell.
            }
        }
        QFileDialog::accept();
    }

private:
    QString extensionOf(int index) const
    {
        if (index < 1 || index > m_types.size() || m_types.at(index - 1).extensions.isEmpty())
            return QString();
        return m_types.at(index - 1).extensions.constFirst();
    }

    // The extension of any type of this dialog that the name ends with.
    QString listedExtension(const QString &name) const
    {
        for (const TypeEntry &t : m_types) {
            for (const QString &e : t.extensions) {
                if (name.size() > e.size() + 1 && name.endsWith(QLatin1Char('.') + e, Qt::CaseInsensitive))
                    return name.right(e.size());
            }
        }
        return QString();
    }

    // Selects the type whose extension ends `name`, unless the chosen type
    // has that extension too.
    void chooseTypeOf(const QString &name)
    {
        const QString has = listedExtension(name);
        if (has.isEmpty())
            return;
        auto holds = [&has](const TypeEntry &t) { return t.extensions.contains(has, Qt::CaseInsensitive); };
        if (holds(m_types.at(chosenType() - 1)))
            return;
        for (qsizetype i = 0; i < m_types.size(); ++i) {
            if (holds(m_types.at(i))) {
                selectType(int(i) + 1);
                return;
            }
        }
    }

    // The name as the file of type `index`: a name without an extension of
    // this dialog's types gets that type's; one with such an extension keeps
    // it, or has it replaced when `replace` (the user chose another type).
    QString withExtension(const QString &name, int index, bool replace) const
    {
        const QString wanted = extensionOf(index);
        if (wanted.isEmpty() || name.endsWith(QLatin1Char('/')))
            return name;
        const QString has = listedExtension(name);
        if (has.isEmpty())
            return name + QLatin1Char('.') + wanted;
        if (replace)
            return name.left(name.size() - has.size()) + wanted;
        return name;
    }

    void typeChosen()
    {
        if (acceptMode() != AcceptSave || !m_nameEdit)
            return;
        const int index = chosenType();
        setDefaultSuffix(extensionOf(index));
        const QString before = m_nameBefore;
        if (before.isEmpty() || listedExtension(before).isEmpty())
            setName(before);
        else
            setName(withExtension(before, index, true));
    }

    void setName(const QString &name)
    {
        if (m_nameEdit->text() == name)
            return;
        // A file picked in the list would win over the typed name.
        if (auto *list = findChild<QListView *>(QStringLiteral("listView")))
            list->selectionModel()->clear();
        m_nameEdit->setText(name);
    }

    QList<TypeEntry> m_types;
    QStringList m_given;
    QLineEdit *m_nameEdit = nullptr;
    QString m_nameBefore;
};

} // namespace

QString QtDialogs::startFolder(FileKind kind) const
{
    if (!m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir())
        return m_lastFolder;
    const QString usual = QStandardPaths::writableLocation(
        kind == FileKind::Picture ? QStandardPaths::PicturesLocation : QStandardPaths::DocumentsLocation);
    if (!usual.isEmpty() && QFileInfo(usual).isDir())
        return QDir(usual).absolutePath();
    return QDir::homePath();
}

std::optional<FileChoice> QtDialogs::runFileDialog(FileKind kind, const QString &filter, int filterIndex,
                                                   const QString &proposed)
{
    const QList<TypeEntry> types = TypeEntries(filter);
    const bool save = kind == FileKind::Save;
    const QString title = save                        ? QStringLiteral("名前を付けて保存")
                          : kind == FileKind::Picture ? QStringLiteral("画像を開く")
                                                      : QStringLiteral("開く");
    FileDialog dialog(m_parent, title, types);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save)
        dialog.setViewMode(QFileDialog::Detail);
    dialog.setDirectory(startFolder(kind));
    dialog.selectType(filterIndex >= 1 && filterIndex <= types.size() ? filterIndex : 1);
    dialog.proposeName(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    FileChoice choice;
    choice.path = dialog.selectedFiles().constFirst();
    choice.filterIndex = dialog.chosenType();
    m_lastFolder = QFileInfo(choice.path).absolutePath();
    return choice;
}

std::optional<FileChoice> QtDialogs::openFile(const QString &filter, int filterIndex)
{
    return runFileDialog(FileKind::Open, filter, filterIndex, QString());
}

std::optional<FileChoice> QtDialogs::openPicture(const QString &filter, int filterIndex)
{
    return runFileDialog(FileKind::Picture, filter, filterIndex, QString());
}

std::optional<FileChoice> QtDialogs::saveFile(const QString &filter, int filterIndex, const QString &proposedName)
{
    return runFileDialog(FileKind::Save, filter, filterIndex, proposedName);
}

void QtDialogs::printPreview(QPrinter &printer, const std::function<void(QPrinter &)> &paint)
{
    QPrintPreviewDialog dialog(&printer, m_parent);
    dialog.setObjectName(QStringLiteral("printPreviewDialog"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&paint](QPrinter *p) { paint(*p); });
    dialog.exec();
}

bool QtDialogs::print(QPrinter &printer)
{
    QPrintDialog dialog(&printer, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

void QtDialogs::showModal(QDialog &dialog)
{
    dialog.exec();
}
