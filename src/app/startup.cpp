#include "startup.h"

#include "common/desktop.h"
#include "common/errors.h"
#include "common/folderremoval.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

StartUp::StartUp(const AppFolders &appFolders, StartupSettings &startupSettings, Desktop &desktop)
    : folders(appFolders), settings(startupSettings), m_desktop(desktop)
{
}

void StartUp::takeFolders()
{
    // 4. Folders. The run-lock is taken before TEMP is emptied, so that a
    // refused second start leaves the running copy's files alone. A lock
    // file that no running copy holds is what a run that ended abnormally
    // left behind: this run takes it over.
    if (!QDir().mkpath(folders.DATA_FOLDER))
        throw FileError(QStringLiteral("フォルダ「%1」を作成できません。").arg(folders.DATA_FOLDER));
    RUNFILENAME = folders.APP_PATH + QStringLiteral("Kitchora.run");
    DUPLICATIONRUN = !runLock.take(RUNFILENAME);
    if (!DUPLICATIONRUN) {
        const QFileInfo temp(folders.TEMP_FOLDER);
        if (temp.isSymLink()) {
            // Emptying it would delete whatever the link points to: it stays
            // as it is, and archives are unpacked elsewhere.
            scratch.setParent(QDir::tempPath());
            tempNotice =
                QStringLiteral(
                    "作業用のフォルダ「%1」がシンボリックリンクになっているため、その中のファイルは削除しません。\n"
                    "レシピファイルを読み込むときは、代わりに「%2」の中に作業用のフォルダを作って使います。\n"
                    "「%1」をふつうのフォルダにすると、このメッセージは表示されなくなります。")
                    .arg(QDir::toNativeSeparators(folders.TEMP_FOLDER), QDir::toNativeSeparators(QDir::tempPath()));
        } else {
            // Scratch folders of processes still running (kitchora-tool)
            // stay.
            if (temp.isDir())
                EmptyFolder(folders.TEMP_FOLDER);
            else if (!QDir().mkpath(folders.TEMP_FOLDER))
                throw FileError(QStringLiteral("フォルダ「%1」を作成できません。").arg(folders.TEMP_FOLDER));
            scratch.setParent(folders.TEMP_FOLDER);
        }
    }
}

void StartUp::readSettings(QSize client)
{
    // 5. Defaults before the settings are read: 800 x 1080, top-centre.
    STARTUPDLG = false;
    settings.ICONDLGVISIBLE = true;
    const QRect area = m_desktop.workArea();
    settings.BOUNDS =
        QRect(area.left() + (area.width() - client.width()) / 2, area.top(), client.width(), client.height());

    // 6. The start-up settings. A file that cannot be read (too large, no
    // file, no permission) must not stop every start: it is moved aside
    // and the start goes on with the defaults; the close writes a good one.
    // A refused second start leaves it to the running copy.
    const QString startupFile = folders.APP_PATH + QStringLiteral("StartUp.ini");
    try {
        settings.APPMODE = settings.OPENSTARTUPFILE(startupFile);
    } catch (const FileError &e) {
        settings.APPMODE = AppMode::AgreementPending;
        if (!DUPLICATIONRUN) {
            const QString aside = StartupSettings::moveAside(startupFile);
            settingsNotice =
                QStringLiteral("起動時の設定ファイルを読めませんでした。\n%1\n").arg(e.message()) +
                (aside.isEmpty()
                     ? QStringLiteral("ファイルを別の名前に移すこともできませんでした。「%1」を確かめてください。\n")
                           .arg(QDir::toNativeSeparators(startupFile))
                     : QStringLiteral("このファイルは「%1」に移してあります。\n")
                           .arg(QDir::toNativeSeparators(aside))) +
                QStringLiteral("今回は最初の設定で起動します。ウィンドウの位置や色は、終了するときに新しい設定ファイル"
                               "に保存します。");
        }
    }
    // Unless the offer is shown and answered in this run, the next start
    // does what this one was told.
    settings.ICONDLGSTARTUP = settings.ICONDLGVISIBLE;

    // 7. First run, or an agreement never accepted.
    if (settings.APPMODE == AppMode::AgreementPending) {
        placeFirstRun();
        STARTUPDLG = true;
        settings.APPMODE = AppMode::Accepted;
    } else if (!boundsOnScreen()) {
        // Saved on a screen that is no longer there: where a first run puts it.
        placeFirstRun();
    }
}

void StartUp::writeRunFile()
{
    // 9. The run-lock file's line, written into the file this run holds.
    // Nobody reads it: the lock is what counts, so a full disk that cannot
    // take the line still opens the notebook (to delete recipes, say).
    if (!DUPLICATIONRUN) {
        try {
            StartupSettings::SAVERUNNINGFILE(RUNFILENAME);
        } catch (const FileError &) {
        }
    }
}

void StartUp::end()
{
    scratch.remove();
    // Removed while the lock is still held, then the lock goes; the file of
    // another running copy stays.
    if (runLock.held() && !RUNFILENAME.isEmpty() && QFileInfo::exists(RUNFILENAME))
        QFile::remove(RUNFILENAME);
    runLock.release();
}

void StartUp::placeFirstRun()
{
    const QRect area = m_desktop.workArea();
    const int h = area.height();
    QRect b = settings.BOUNDS;
    b.setHeight(h > 1080 ? 1080 : h - 40);
    b.moveTo(area.left() + (area.width() - b.width()) / 2, area.top());
    settings.BOUNDS = b;
}

bool StartUp::boundsOnScreen() const
{
    // Enough of the window to see it and take hold of it.
    constexpr int UsableWidth = 200;
    constexpr int UsableHeight = 100;
    for (const QRect &area : m_desktop.screenAreas()) {
        const QRect shown = area.intersected(settings.BOUNDS);
        if (shown.width() >= qMin(UsableWidth, settings.BOUNDS.width()) &&
            shown.height() >= qMin(UsableHeight, settings.BOUNDS.height()))
            return true;
    }
    return false;
}
