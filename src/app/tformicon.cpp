#include "tformicon.h"

#include "desktopentry.h"

#include "common/atomicfile.h"
#include "common/desktop.h"
#include "common/errors.h"
#include "common/font.h"
#include "common/icons.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

TFormIcon::TFormIcon(Desktop &desktop, const QString &executable, QWidget *parent)
    : QDialog(parent), m_desktop(desktop), m_executable(executable)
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
    setFont(ToQFont(font));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(24, 16, 48, 32);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(QPixmap::fromImage(Icons::appIcon(32)));

    StaticText1 = new QLabel(QStringLiteral("デスクトップに、キッチョラのショートカットを作成しますか？"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(80, 16, 400, 40);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText1->setWordWrap(true);

    CheckBox1 = new QCheckBox(QStringLiteral("以後このダイアログを表示しない"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(24, 63, 202, 22);

    Button1 = new QPushButton(QStringLiteral("はい"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(264, 88, 80, 24);
    Button2 = new QPushButton(QStringLiteral("いいえ"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(352, 88, 80, 24);
    connect(Button1, &QPushButton::clicked, this, &TFormIcon::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFormIcon::Button2Click);
}

void TFormIcon::Button1Click()
{
    CREATEDESKTOPSHORTCUT(m_executable, QStringList(), QStringLiteral("Kitchora"));
    CheckBox1->setChecked(true);
    accept();
}

void TFormIcon::Button2Click()
{
    reject();
}

void TFormIcon::CREATEDESKTOPSHORTCUT(const QString &TARGETPATH, const QStringList &ARGUMENTS, const QString &NAME)
{
    const QString folder = m_desktop.desktopFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw FileError(QStringLiteral("デスクトップのフォルダが見つからないため、ショートカットを作成できませんでした。\n%1")
                            .arg(folder));
    const QString path = QDir(folder).filePath(NAME + QStringLiteral(".desktop"));
    AtomicWrite(path, DesktopEntryBytes(DesktopEntryLines(NAME, TARGETPATH, ARGUMENTS, DesktopEntryIcon(TARGETPATH))));
    // Launchers on the desktop only start when they are executable.
    const QFileDevice::Permissions exec = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther;
    if (!QFile::setPermissions(path, exec))
        throw FileError(QStringLiteral("ショートカット「%1」を実行可能にできませんでした。").arg(path));
}
