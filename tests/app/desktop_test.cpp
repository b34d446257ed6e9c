/*
 * Tests the desktop side of the program. Exec arguments are quoted and escaped. TFormIcon writes
 * or replaces a desktop shortcut, and the installed launcher template and MIME file have the
 * expected keys. The TFormIcon and TFormDlg dialogs have fixed sizes and a usable layout, and the
 * agreement picture is drawn. OnlineHelp opens the right page or reports why it cannot. Every link
 * in the shipped help pages resolves, and the help names every file kind and key binding the
 * window offers. Checks with desktop-file-validate skip when the tool is missing, after the file
 * checks before them have run.
 */
#include "shellfixture.h"

#include "app/desktopentry.h"
#include "app/onlinehelp.h"
#include "app/windowshortcuts.h"
#include "common/errors.h"
#include "common/textfile.h"
#include "navigation/tabbar.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace {

// KITCHORA_SOURCE_DIR must expand to a string literal naming the source tree. The template, MIME
// and help files are read from there rather than from the build output.
const QString Source = QStringLiteral(KITCHORA_SOURCE_DIR);

// desktop-file-validate's verdict on a file: empty when it passes.
QString Validate(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("desktop-file-validate"), {path});
    // After a 30-second wait, a hung validator gives a non-empty verdict, so the test fails
    // instead of blocking.
    if (!p.waitForFinished(30000))
        return QStringLiteral("validator did not finish");
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    // Both output streams are merged because the tool may write to either. A zero exit code is not
    // enough when the text still contains "error"; output without that word passes.
    return p.exitCode() == 0 && !out.contains(QStringLiteral("error")) ? QString() : out;
}

bool HaveValidator()
{
    // Searches PATH only, so tests that call Validate can skip instead of failing where the tool
    // is absent.
    return !QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty();
}

// What a user meets of a dialog's controls: each lies wholly inside the
// dialog, none covers another, and a click at its centre reaches it.
void ExpectUsable(QWidget &dialog, const QList<QWidget *> &controls)
{
    for (QWidget *w : controls) {
        SCOPED_TRACE(w->objectName().toStdString());
        // ASSERT ends the check at the first control not parented directly to the dialog. The
        // geometry of such a control is relative to another widget, so the rectangle checks below
        // would compare unlike coordinates.
        ASSERT_EQ(w->parentWidget(), &dialog);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(dialog.rect().contains(w->geometry()));
        // childAt returns the deepest widget at that point, so a hit on a child of the control
        // still counts as reaching it.
        QWidget *hit = dialog.childAt(w->geometry().center());
        EXPECT_TRUE(hit == w || w->isAncestorOf(hit));
        for (QWidget *other : controls) {
            if (other != w) {
                // Each pair is compared twice, once from each side. The streamed name tells which
                // control overlaps the traced one.
                EXPECT_FALSE(w->geometry().intersects(other->geometry())) << other->objectName().toStdString();
            }
        }
    }
}

} // namespace

TEST(DesktopEntry, ExecArgumentsAreQuotedAndEscaped)
{
    struct Row {
        const char *argument;
        const char *quoted;
    };
    // Each row pairs an argument with its Exec form. The form is wrapped in double quotes; a
    // quote, backtick, dollar or backslash gets a backslash in front, and a percent sign is
    // doubled.
    const Row rows[] = {
        {"/opt/kitchora/kitchora", R"("/opt/kitchora/kitchora")"},
        {"/home/u/my apps/kitchora", R"("/home/u/my apps/kitchora")"},
        {R"(/a"b)", R"("/a\"b")"},
        {"/a`b", R"("/a\`b")"},
        {"/a$HOME", R"("/a\$HOME")"},
        {R"(/a\b)", R"("/a\\b")"},
        {"/100%/k", R"("/100%%/k")"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(DesktopExecArgument(QString::fromUtf8(r.argument)), QString::fromUtf8(r.quoted)) << r.argument;
    // The string escaping then doubles the backslashes once more.
    EXPECT_EQ(DesktopEntryEscape(DesktopExecArgument(QStringLiteral(R"(/a\b)"))), QStringLiteral(R"("/a\\\\b")"));
    // Newline and tab become the two-character escapes, so an entry value always stays on one
    // line.
    EXPECT_EQ(DesktopEntryEscape(QStringLiteral("a\nb\tc")), QStringLiteral(R"(a\nb\tc)"));
}

TEST(DesktopShortcut, YesWritesAnExecutableEntryAndReplacesAnOldOne)
{
    Shell s;
    // A program folder with every character the Exec key treats specially.
    const QString folder = s.tmp.file(QStringLiteral("レシピ $dir \"q\" `b` 100% back\\slash"));
    QDir().mkpath(folder);
    const QString program = folder + QStringLiteral("/kitchora");
    // An old entry with a different Name and no execute bit is placed first. The test then proves
    // the file is replaced, not appended to, and that its permissions are set rather than kept.
    s.tmp.write("Desktop/Kitchora.desktop", "[Desktop Entry]\nName=old\n");
    QFile::setPermissions(s.tmp.file("Desktop/Kitchora.desktop"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    TFormIcon icon(s.dialogs, s.desktop, program);
    icon.show();
    icon.yesButton->click();
    // After a successful yes the box ends ticked. Compare the missing-desktop case below, where it
    // stays unticked.
    EXPECT_TRUE(icon.dontAskAgainBox->isChecked());
    EXPECT_FALSE(icon.isVisible());

    const QString entry = s.tmp.file("Desktop/Kitchora.desktop");
    const QStringList lines = ReadTextLines(entry);
    EXPECT_EQ(lines.first(), QStringLiteral("[Desktop Entry]"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Name=Kitchora")));
    // The icon beside the program, drawn there since the folder had none,
    // named by its full path.
    const QString iconFile = folder + QStringLiteral("/kitchora.png");
    // Icon and Path values go through DesktopEntryEscape only; Exec alone also gets
    // DesktopExecArgument quoting.
    EXPECT_TRUE(lines.contains(QStringLiteral("Icon=") + DesktopEntryEscape(iconFile)));
    // 256 by 256 is the size of the icon drawn beside the program when none was there.
    EXPECT_EQ(QImage(iconFile).size(), QSize(256, 256));
    EXPECT_TRUE(lines.contains(QStringLiteral("Path=") + DesktopEntryEscape(folder)));
    // The expected Exec value applies both escapes. Each backslash added by the quoting is doubled
    // again, so $ becomes \\$ and " becomes \\". The folder's own backslash becomes four, and %
    // becomes %%, which the string escaping leaves alone.
    EXPECT_TRUE(lines.contains(
        QStringLiteral(R"(Exec="%1/レシピ \\$dir \\"q\\" \\`b\\` 100%% back\\\\slash/kitchora")").arg(s.tmp.path())))
        << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("Name=old")));
    // No carriage return anywhere: the entry is written with bare line feeds.
    EXPECT_FALSE(s.tmp.read("Desktop/Kitchora.desktop").contains('\r'));
    // The old file had only owner read and write, so these execute bits were set by the write
    // itself.
    EXPECT_TRUE(QFileInfo(entry).permissions() & QFileDevice::ExeOwner);
    EXPECT_TRUE(QFileInfo(entry).permissions() & QFileDevice::ExeOther);

    if (!HaveValidator())
        GTEST_SKIP() << "desktop-file-validate is not installed (package desktop-file-utils)";
    const QString verdict = Validate(entry);
    EXPECT_TRUE(verdict.isEmpty()) << verdict.toStdString();
}

TEST(DesktopShortcut, UsesTheIconBesideTheProgram)
{
    Shell s;
    // A file named kitchora.png beside the program is taken as the icon by its path. The bytes
    // written here are not a picture, and the Icon key still names it.
    s.tmp.write("bin/kitchora.png", "png");
    TFormIcon icon(s.dialogs, s.desktop, s.tmp.file("bin/kitchora"));
    icon.CREATEDESKTOPSHORTCUT(s.tmp.file("bin/kitchora"), {}, QStringLiteral("Kitchora"));
    EXPECT_TRUE(ReadTextLines(s.tmp.file("Desktop/Kitchora.desktop"))
                    .contains(QStringLiteral("Icon=") + s.tmp.file("bin/kitchora.png")));
}

TEST(DesktopShortcut, NoDesktopFolderIsAnErrorAndTheBoxStaysUnticked)
{
    Shell s;
    // The fake desktop now reports a Desktop folder that does not exist.
    s.desktop.desktop = s.tmp.file("no-such-desktop");
    TFormIcon icon(s.dialogs, s.desktop, s.tmp.file("kitchora"));
    icon.show();
    icon.yesButton->click();
    // Exactly one dialog, an error. The last check shows the failed attempt does not create the
    // missing folder either.
    ASSERT_EQ(s.dialogs.asked.size(), 1);
    EXPECT_EQ(s.dialogs.asked[0].messageKind, MessageKind::Error);
    EXPECT_TRUE(s.dialogs.asked[0].text.startsWith(QStringLiteral("デスクトップのフォルダが見つからない")));
    EXPECT_TRUE(icon.isVisible()) << "the offer stays, to be answered again";
    EXPECT_FALSE(icon.dontAskAgainBox->isChecked());
    EXPECT_FALSE(QFileInfo::exists(s.desktop.desktop));
}

TEST(DesktopShortcut, MenuEntryAndFileTypeOfTheInstallation)
{
    // The applications-menu launcher as the installation writes it, for a
    // prefix with a blank in it.
    QFile in(Source + QStringLiteral("/data/kitchora.desktop.in"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(in.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("MimeType=application/x-kitchora;")));
    // The %f field code sits outside the quoted program path, so its percent sign stays single
    // after the placeholder is filled.
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=@KITCHORA_EXEC@ %f")));
    // The placeholder is filled with both escapes applied, DesktopExecArgument first and
    // DesktopEntryEscape around it, for a prefix containing a blank.
    text.replace(QStringLiteral("@KITCHORA_EXEC@"),
                 DesktopEntryEscape(DesktopExecArgument(QStringLiteral("/opt/my apps/bin/kitchora"))));
    TempFolder tmp;
    tmp.write("kitchora.desktop", text.toUtf8());

    // The file type: application/x-kitchora for *.kch.
    QFile mime(Source + QStringLiteral("/data/kitchora-mime.xml"));
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&mime);
    QString type, glob;
    // The loop keeps only the last mime-type and glob it meets, so the checks assume the file
    // declares one type with one pattern.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("mime-type"))
            type = xml.attributes().value(QLatin1String("type")).toString();
        if (xml.isStartElement() && xml.name() == QLatin1String("glob"))
            glob = xml.attributes().value(QLatin1String("pattern")).toString();
    }
    // atEnd also turns true on a parse error, so hasError is what separates a complete file from a
    // truncated one.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(type, QStringLiteral("application/x-kitchora"));
    EXPECT_EQ(glob, QStringLiteral("*.kch"));

    if (!HaveValidator())
        GTEST_SKIP() << "desktop-file-validate is not installed (package desktop-file-utils)";
    const QString verdict = Validate(tmp.file("kitchora.desktop"));
    EXPECT_TRUE(verdict.isEmpty()) << verdict.toStdString();
}

TEST(Dialogs, SizesAndPlaces)
{
    FakeDesktop desktop;
    ScriptedDialogs dialogs;
    TFormIcon icon(dialogs, desktop, QStringLiteral("/x/kitchora"));
    icon.show();
    // 502 by 141 and, below, 640 by 480 are exact sizes. Any move of a control must still satisfy
    // ExpectUsable.
    EXPECT_EQ(icon.size(), QSize(502, 141));
    EXPECT_EQ(icon.windowTitle(), QStringLiteral("キッチョラ"));
    EXPECT_EQ(icon.questionText->text(), QStringLiteral("デスクトップに、キッチョラのショートカットを作成しますか？"));
    ExpectUsable(icon, {icon.questionText, icon.dontAskAgainBox, icon.yesButton, icon.noButton});
    // The answers stand side by side below the question, "はい" first.
    EXPECT_GT(icon.yesButton->y(), icon.questionText->geometry().bottom());
    EXPECT_EQ(icon.yesButton->y(), icon.noButton->y());
    EXPECT_LT(icon.yesButton->x(), icon.noButton->x());
    EXPECT_FALSE(icon.dontAskAgainBox->isChecked());

    TFormDlg dlg;
    // DLGCANCEL is set false first, so the check after show() proves that showing resets it to
    // true.
    dlg.DLGCANCEL = false;
    dlg.show();
    EXPECT_TRUE(dlg.DLGCANCEL) << "showing the agreement starts from not agreed";
    EXPECT_EQ(dlg.size(), QSize(640, 480));
    ExpectUsable(dlg, {dlg.agreementImage, dlg.agreeButton, dlg.declineButton});
    // The whole agreement picture is shown, the buttons below it.
    EXPECT_EQ(dlg.agreementImage->size(), AgreementPicture().size());
    EXPECT_GT(dlg.agreeButton->y(), dlg.agreementImage->geometry().bottom());
    EXPECT_GT(dlg.declineButton->y(), dlg.agreementImage->geometry().bottom());
    EXPECT_EQ(dlg.agreeButton->text(), QStringLiteral("同意する"));
    EXPECT_EQ(dlg.declineButton->text(), QStringLiteral("同意しない"));
    dlg.close();
}

TEST(Dialogs, AgreementPictureIsDrawn)
{
    const QImage img = AgreementPicture();
    EXPECT_EQ(img.size(), QSize(600, 420));
    // (2, 2) lies in the band at the top; (598, 200) lies in the white body near the right edge.
    EXPECT_EQ(img.pixelColor(2, 2), QColor(250, 236, 210)) << "the welcome band";
    EXPECT_EQ(img.pixelColor(598, 200), QColor(Qt::white));
    // Text was written in the body: dark pixels below the band.
    int dark = 0;
    // The scan covers 290 rows by 560 columns, 162,400 pixels. More than 2000 pixels with
    // lightness under 100 shows text was drawn, without fixing its exact look.
    for (int y = 100; y < 390; ++y)
        for (int x = 20; x < 580; ++x)
            dark += img.pixelColor(x, y).lightness() < 100;
    EXPECT_GT(dark, 2000);
}

TEST(OnlineHelp, OpensThePageBesideTheProgramOrOfTheInstallation)
{
    struct Row {
        const char *why;
        const char *program;
        const char *page;
    };
    // The program's path decides which page opens. Portable means help/index.html in the program's
    // own folder. Installed means the program in usr/bin and the help in usr/share/kitchora/help.
    const Row rows[] = {
        {"portable", "build/kitchora", "build/help/index.html"},
        {"installed", "usr/bin/kitchora", "usr/share/kitchora/help/index.html"},
    };
    for (const Row &r : rows) {
        TempFolder tmp;
        ScriptedDialogs dialogs;
        FakeDesktop desktop;
        tmp.write(r.page, "<html></html>");
        tmp.write(r.program, "program");
        OnlineHelp help(dialogs, desktop, tmp.file(QString::fromLatin1(r.program)));
        help.OPENONLINEHELP();
        ASSERT_EQ(desktop.opened.size(), 1) << r.why;
        // The expected URL comes from the canonical path, so links and ../ steps in the temporary
        // folder are resolved before the comparison.
        EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(QFileInfo(tmp.file(r.page)).canonicalFilePath())) << r.why;
        EXPECT_TRUE(dialogs.asked.isEmpty()) << r.why;
    }
}

TEST(OnlineHelp, TellsWhenNoBrowserStartsOrTheHelpIsMissing)
{
    TempFolder tmp;
    ScriptedDialogs dialogs;
    FakeDesktop desktop;
    OnlineHelp help(dialogs, desktop, tmp.file("kitchora"));
    // No help/index.html exists yet, so this first call must show one message and open nothing.
    help.OPENONLINEHELP();
    EXPECT_TRUE(desktop.opened.isEmpty());
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_TRUE(dialogs.asked[0].text.startsWith(QStringLiteral("ヘルプのファイルが見つかりません。")));

    tmp.write("help/index.html", "<html></html>");
    // With browserWorks false the fake desktop's open fails. The second message must then include
    // the page's canonical path.
    desktop.browserWorks = false;
    help.OPENONLINEHELP();
    ASSERT_EQ(dialogs.asked.size(), 2);
    EXPECT_TRUE(dialogs.asked[1].text.startsWith(QStringLiteral("ヘルプを表示するブラウザを起動できませんでした。")));
    EXPECT_TRUE(dialogs.asked[1].text.contains(QFileInfo(tmp.file("help/index.html")).canonicalFilePath()));
}

TEST(HelpPages, EveryLinkAndPictureResolves)
{
    const QDir help(Source + QStringLiteral("/docs/help"));
    const QStringList pages = help.entryList({QStringLiteral("*.html")}, QDir::Files);
    ASSERT_TRUE(pages.contains(QStringLiteral("index.html")));
    // ref captures the quoted value of every href or src attribute. id captures every id
    // attribute, for checking #fragment targets.
    const QRegularExpression ref(QStringLiteral(R"re((?:href|src)\s*=\s*"([^"]*)")re"));
    const QRegularExpression id(QStringLiteral(R"re(\bid\s*=\s*"([^"]*)")re"));
    int checked = 0;
    for (const QString &page : pages) {
        QFile f(help.filePath(page));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        for (auto m = ref.globalMatch(html); m.hasNext();) {
            const QString target = m.next().captured(1);
            const QUrl url(target);
            // Every link must be relative; an absolute URL would point outside the shipped help
            // folder.
            EXPECT_TRUE(url.isRelative())
                << page.toStdString() << ": " << target.toStdString() << " leaves the shipped help";
            // A bare #fragment link has an empty path and refers to its own page.
            const QString file = url.path().isEmpty() ? page : url.path();
            // Relative paths resolve against the folder of the linking page.
            const QString path = QFileInfo(help.filePath(page)).dir().filePath(file);
            EXPECT_TRUE(QFileInfo(path).isFile()) << page.toStdString() << ": " << target.toStdString();
            if (url.hasFragment()) {
                QFile t(path);
                ASSERT_TRUE(t.open(QIODevice::ReadOnly));
                QStringList ids;
                const QString targetHtml = QString::fromUtf8(t.readAll());
                for (auto i = id.globalMatch(targetHtml); i.hasNext();)
                    ids << i.next().captured(1);
                EXPECT_TRUE(ids.contains(url.fragment())) << page.toStdString() << ": " << target.toStdString();
            }
            ++checked;
        }
    }
    // More than ten checked links guards against a pattern that silently matches nothing.
    EXPECT_GT(checked, 10);
}

// The help tells what the window does: it quotes the refusal of a dropped
// file word for word, names every kind of file the open command offers,
// and lists every key the window binds.
TEST(HelpPages, NameWhatOpensAndEveryKey)
{
    QFile file(Source + QStringLiteral("/docs/help/index.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString help = QString::fromUtf8(file.readAll());

    Shell s;
    TFormMain &f = s.start();
    // Dropping a .txt file is refused. That refusal, whatever its wording, must appear word for
    // word in the help page.
    f.FormDropFiles({QStringLiteral("/d/notes.txt")});
    ASSERT_EQ(s.dialogs.messageTexts().size(), 1);
    const QString refusal = s.dialogs.messageTexts().first();
    EXPECT_TRUE(help.contains(refusal)) << refusal.toStdString();

    f.tabBar()->setView(View::Page);
    f.tabBar()->DESIGNTAB();
    // The file dialog is answered with no choice, a cancel. The open command thus only records its
    // filter text, as the second asked dialog.
    s.dialogs.answerFile(std::nullopt);
    const TRect open = f.tabBar()->commandBox(PageCommand::OpenFile);
    // Five pixels inside the open command's box, in tab-strip coordinates.
    f.tabBar()->tabStripMouseUp(Qt::LeftButton, {open.LEFT + 5, open.TOP + 5});
    ASSERT_EQ(s.dialogs.asked.size(), 2);
    // Captures the extension of each *.ext pattern in the filter, for example .kch from *.kch.
    const QRegularExpression pattern(QStringLiteral(R"(\*(\.\w+))"));
    QStringList kinds;
    for (auto m = pattern.globalMatch(s.dialogs.asked[1].text); m.hasNext();)
        kinds << m.next().captured(1);
    kinds.removeDuplicates();
    // At least four distinct kinds. Each must appear both in the help and in the refusal, so the
    // three texts name the same kinds.
    EXPECT_GE(kinds.size(), 4) << kinds.join(' ').toStdString();
    for (const QString &kind : kinds) {
        EXPECT_TRUE(help.contains(kind)) << kind.toStdString();
        EXPECT_TRUE(refusal.contains(kind)) << kind.toStdString();
    }

    // Each bound shortcut in portable text, such as Ctrl+S, must appear in a table cell in one of
    // three forms. It may start a cell, come before " / ", or come after "/ " at a cell's end,
    // covering a list of keys separated by slashes.
    for (const QAction *key : f.windowShortcuts()->shortcuts()) {
        const QString text = key->shortcut().toString(QKeySequence::PortableText);
        EXPECT_TRUE(help.contains(QStringLiteral("<td>") + text) || help.contains(text + QStringLiteral(" / ")) ||
                    help.contains(QStringLiteral("/ ") + text + QStringLiteral("</td>")))
            << text.toStdString();
    }
}
