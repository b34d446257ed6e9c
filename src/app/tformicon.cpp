/*
 * Offers to put a launcher for the program on the user's desktop. The constructor lays out a fixed
 * 502×141 dialog. yesButtonClick runs CREATEDESKTOPSHORTCUT inside RunUserAction, and a throw
 * there skips ticking the box and accepting. CREATEDESKTOPSHORTCUT checks the desktop folder that
 * Desktop reports, writes NAME.desktop with lines from DesktopEntryLines, then makes the file
 * executable.
 */
#include "tformicon.h"

#include "desktopentry.h"

#include "common/atomicfile.h"
#include "common/desktop.h"
#include "common/errors.h"
#include "common/font.h"
#include "common/icons.h"
#include "common/useraction.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

TFormIcon::TFormIcon(Dialogs &dialogs, Desktop &desktop, const QString &executable, QWidget *parent)
    : QDialog(parent), m_dialogs(dialogs), m_desktop(desktop), m_executable(executable)
{
    setWindowTitle(QStringLiteral("キッチョラ"));
    setWindowIcon(QIcon(QPixmap::fromImage(Icons::appIcon(32))));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    setFixedSize(502, 141);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    FontSpec font;
    font.HEIGHT = -12;
    // Set on the dialog, so every label, box and button on it uses this height.
    setFont(ToQFont(font));

    iconImage = new QLabel(this);
    iconImage->setObjectName(QStringLiteral("iconImage"));
    iconImage->setGeometry(24, 16, 48, 32);
    iconImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    iconImage->setPixmap(QPixmap::fromImage(Icons::appIcon(32)));

    questionText = new QLabel(QStringLiteral("デスクトップに、キッチョラのショートカットを作成しますか？"), this);
    questionText->setObjectName(QStringLiteral("questionText"));
    questionText->setGeometry(80, 16, 400, 40);
    questionText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    questionText->setWordWrap(true);

    dontAskAgainBox = new QCheckBox(QStringLiteral("以後このダイアログを表示しない"), this);
    dontAskAgainBox->setObjectName(QStringLiteral("dontAskAgainBox"));
    dontAskAgainBox->setGeometry(24, 63, 202, 22);

    yesButton = new QPushButton(QStringLiteral("はい"), this);
    yesButton->setObjectName(QStringLiteral("yesButton"));
    yesButton->setGeometry(264, 88, 80, 24);
    noButton = new QPushButton(QStringLiteral("いいえ"), this);
    noButton->setObjectName(QStringLiteral("noButton"));
    noButton->setGeometry(352, 88, 80, 24);
    connect(yesButton, &QPushButton::clicked, this, &TFormIcon::yesButtonClick);
    connect(noButton, &QPushButton::clicked, this, &TFormIcon::noButtonClick);
}

void TFormIcon::yesButtonClick()
{
    RunUserAction(m_dialogs, [this] {
        // No arguments and a fixed name mean every "yes" writes the same entry file and replaces
        // the earlier one.
        CREATEDESKTOPSHORTCUT(m_executable, QStringList(), QStringLiteral("Kitchora"));
        // Ticked so that whoever reads the box after the dialog closes stops offering once a
        // shortcut exists.
        dontAskAgainBox->setChecked(true);
        accept();
    });
}

void TFormIcon::noButtonClick()
{
    reject();
}

void TFormIcon::CREATEDESKTOPSHORTCUT(const QString &TARGETPATH, const QStringList &ARGUMENTS, const QString &NAME)
{
    const QString folder = m_desktop.desktopFolder();
    // A folder that is empty or not a directory stops the write before any file is made; the
    // message shows the path that was tried.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw FileError(
            QStringLiteral("デスクトップのフォルダが見つからないため、ショートカットを作成できませんでした。\n%1")
                .arg(folder));
    // The entry file is the given name plus ".desktop" inside that folder.
    const QString path = QDir(folder).filePath(NAME + QStringLiteral(".desktop"));
    AtomicWrite(path,
                DesktopEntryBytes(DesktopEntryLines(NAME, TARGETPATH, ARGUMENTS, DesktopShortcutIcon(TARGETPATH))));
    // Launchers on the desktop only start when they are executable.
    const QFileDevice::Permissions exec = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther;
    // The flags set the mode to exactly rwxr-xr-x (0755), so the file is executable for everyone
    // and writable only by its owner.
    if (!QFile::setPermissions(path, exec))
        throw FileError(QStringLiteral("ショートカット「%1」を実行可能にできませんでした。").arg(path));
}
