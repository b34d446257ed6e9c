/*
 * Tests StartupSettings reading and writing a StartUp.ini made of "KEY = value" lines ended by
 * CRLF. Each test builds a fresh Fixture, writes text into its temporary folder, calls
 * OPENSTARTUPFILE, and checks the fields of the settings and of the colours object it fills. The
 * fake desktop's area limits the window bounds that are read. OPENSTARTUPFILE returns the APPMODE
 * it read, or zero when that key is absent or unreadable. A missing file leaves every field as it
 * was. SAVESTARTUPFILE writes ten fixed lines that read back to the same values.
 */
#include "app/startupsettings.h"
#include "support/fakedesktop.h"
#include "support/tempfolder.h"

#include "common/textfile.h"

#include <gtest/gtest.h>

namespace {

// Members are built in declaration order, so colours and desktop exist before settings is built
// from them; keep them declared above settings.
struct Fixture {
    TempFolder tmp;
    FakeDesktop desktop;
    AppColours colours;
    StartupSettings settings{colours, desktop};
    QString file() const { return tmp.file("StartUp.ini"); }
    // Writes the text as the fixture's StartUp.ini and returns the mode as a plain integer, so
    // rows can compare it with 0, 1 or 7.
    qint32 read(const QByteArray &text)
    {
        tmp.write("StartUp.ini", text);
        return qint32(settings.OPENSTARTUPFILE(file()));
    }
};

// A file as this program writes it, with one line replaced.
QByteArray WrittenWith(const QByteArray &key, const QByteArray &line)
{
    QByteArray out;
    const QList<QByteArray> lines = {"WIN_LEFT = 300",       "WIN_TOP = 20",        "WIN_WIDTH = 800",
                                     "WIN_HEIGHT = 900",     "ICONDLGVISIBLE = -1", "APPMODE = 1",
                                     "BACKCOLOR = clWindow", "MENUCOLOR = clWindow"};
    // The key is matched with a trailing blank, so "WIN_LEFT" never matches a longer key; a key
    // such as "X" matches nothing and leaves the file as written. An empty replacement leaves a
    // bare CRLF, which drops that key.
    for (const QByteArray &l : lines)
        out += (l.startsWith(key + " ") ? line : l) + "\r\n";
    return out;
}

} // namespace

// The settings are set to odd values first, so any field the read touched would show.
TEST(OpenStartupFile, MissingFileReturnsZeroAndChangesNothing)
{
    Fixture f;
    f.settings.BOUNDS = QRect(11, 22, 801, 802);
    f.settings.APPMODE = AppMode(5);
    f.settings.ICONDLGVISIBLE = false;
    EXPECT_EQ(f.settings.OPENSTARTUPFILE(f.file()), AppMode::AgreementPending);
    EXPECT_EQ(f.settings.BOUNDS, QRect(11, 22, 801, 802));
    EXPECT_EQ(f.settings.APPMODE, AppMode(5));
    EXPECT_FALSE(f.settings.ICONDLGVISIBLE);
    EXPECT_EQ(f.colours.BACKCOLOR, Colours::clWindow);
}

struct BoundsCase {
    const char *why;
    QRect area;
    const char *key;
    const char *line;
    QRect bounds;
};

// The usable desktop area for most rows: 1920 wide, 1040 high.
const QRect Wide(0, 0, 1920, 1040);

TEST(OpenStartupBounds, Rows)
{
    // Traced limits: width 5000 becomes 1920 − 20 = 1900, and height 5000 becomes 1040 − 40 =
    // 1000. On 640×480, width 800 would be cut to 620 and height 900 to 440, but the lower limit
    // of 760 wins for both. A removed or unreadable left or top falls back to 0.
    const BoundsCase rows[] = {
        {"as written", Wide, "X", "", QRect(300, 20, 800, 900)},
        {"width 100 gives 760", Wide, "WIN_WIDTH", "WIN_WIDTH = 100", QRect(300, 20, 760, 900)},
        {"width 5000 gives area minus 20", Wide, "WIN_WIDTH", "WIN_WIDTH = 5000", QRect(300, 20, 1900, 900)},
        {"height 5000 gives area minus 40", Wide, "WIN_HEIGHT", "WIN_HEIGHT = 5000", QRect(300, 20, 800, 1000)},
        {"top minus 32000 gives 0", Wide, "WIN_TOP", "WIN_TOP = -32000", QRect(300, 0, 800, 900)},
        {"left negative gives 0", Wide, "WIN_LEFT", "WIN_LEFT = -8", QRect(0, 20, 800, 900)},
        {"left never limited from above", Wide, "WIN_LEFT", "WIN_LEFT = 9000", QRect(9000, 20, 800, 900)},
        {"lower limit wins on a small area", QRect(0, 0, 640, 480), "X", "", QRect(300, 20, 760, 760)},
        {"no blanks around equals", Wide, "WIN_LEFT", "WIN_LEFT=310", QRect(310, 20, 800, 900)},
        {"comment after value", Wide, "WIN_LEFT", "WIN_LEFT = 310 # left edge", QRect(310, 20, 800, 900)},
        {"fraction cut toward zero", Wide, "WIN_WIDTH", "WIN_WIDTH = 799.9", QRect(300, 20, 799, 900)},
        {"small letter key ignored", Wide, "WIN_LEFT", "win_left = 310", QRect(0, 20, 800, 900)},
        {"commented key ignored", Wide, "WIN_LEFT", "#WIN_LEFT = 310", QRect(0, 20, 800, 900)},
        {"word for a number keeps default", Wide, "WIN_TOP", "WIN_TOP = oben", QRect(300, 0, 800, 900)},
        {"missing height keeps default within area", QRect(0, 0, 1920, 1000), "WIN_HEIGHT", "",
         QRect(300, 20, 800, 960)},
    };
    for (const BoundsCase &row : rows) {
        SCOPED_TRACE(row.why);
        Fixture f;
        f.desktop.area = row.area;
        // Every row keeps the "APPMODE = 1" line, so the return is always 1.
        EXPECT_EQ(f.read(WrittenWith(row.key, row.line)), 1);
        EXPECT_EQ(f.settings.BOUNDS, row.bounds);
    }
}

struct BoolCase {
    const char *why;
    const char *value;
    bool expected;
};

TEST(OpenStartupBoolean, Rows)
{
    const BoolCase rows[] = {
        {"zero", "0", false},
        {"false word", "false", false},
        {"false capitals", "FALSE", false},
        {"minus one", "-1", true},
        {"one", "1", true},
        {"true word", "True", true},
        {"true mixed case", "tRUE", true},
    };
    for (const BoolCase &row : rows) {
        SCOPED_TRACE(row.why);
        Fixture f;
        // Starting from the opposite value makes a read that changes nothing fail the row.
        f.settings.ICONDLGVISIBLE = !row.expected;
        f.read(QByteArray("APPMODE = 1\r\nICONDLGVISIBLE = ") + row.value + "\r\n");
        EXPECT_EQ(f.settings.ICONDLGVISIBLE, row.expected);
    }
}

TEST(OpenStartupFile, UnreadableBooleanKeepsDefault)
{
    Fixture f;
    f.settings.ICONDLGVISIBLE = true;
    f.read("ICONDLGVISIBLE = vielleicht\r\nAPPMODE = 1\r\n");
    EXPECT_TRUE(f.settings.ICONDLGVISIBLE);
}

TEST(OpenStartupFile, ColoursAndAppMode)
{
    // A colour is accepted as a name in any letter case, as "$00" followed by six hex digits, or
    // as a decimal number. Every form is written back under its name.
    for (const char *white : {"clWhite", "CLWHITE", "$00FFFFFF", "$00ffffff", "16777215"}) {
        Fixture f;
        // $003C9CE3 giving RGB(227, 156, 60) shows that the hex form puts red in the last two
        // digits.
        f.read(QByteArray("BACKCOLOR = ") + white + "\r\nMENUCOLOR = $003C9CE3\r\nAPPMODE = 1\r\n");
        EXPECT_EQ(f.colours.BACKCOLOR, Colours::clWhite) << white;
        EXPECT_EQ(f.colours.MENUCOLOR, Colours::RGB(227, 156, 60));
        EXPECT_EQ(f.settings.startupLines().at(6), QStringLiteral("BACKCOLOR = clWhite"));
    }
    // Select and move colours are written but always start with their defaults.
    Fixture f;
    f.read("SELECTCOLOR = clRed\r\nMOVECOLOR = clRed\r\nAPPMODE = 1\r\n");
    EXPECT_EQ(f.colours.SELECTCOLOR, Colours::clMoneyGreen);
    EXPECT_EQ(f.colours.MOVECOLOR, Colours::clInactiveCaption);
}

TEST(OpenStartupFile, BadValuesAreSkippedAndReadingGoesOn)
{
    Fixture f;
    // The colour name is not in the table, the mode is a word: both keep
    // their defaults and the lines after them still count.
    EXPECT_EQ(f.read("BACKCOLOR = clTomato\r\nAPPMODE = ja\r\nMENUCOLOR = clRed\r\nWIN_LEFT = 40\r\n"), 0);
    // The 0 returned above comes from the unreadable mode, which leaves the agreement pending.
    EXPECT_EQ(f.colours.BACKCOLOR, Colours::clWindow);
    EXPECT_EQ(f.colours.MENUCOLOR, Colours::clRed);
    EXPECT_EQ(f.settings.BOUNDS.left(), 40);
}

TEST(OpenStartupFile, AppModeReturnedAndLaterLineWins)
{
    Fixture f;
    // The later line overrides the earlier one, and a mode outside the named ones is still stored
    // and returned.
    EXPECT_EQ(f.read("APPMODE = 1\r\nAPPMODE = 7\r\n"), 7);
    EXPECT_EQ(f.settings.APPMODE, AppMode(7));
    // Without the key the agreement counts as not accepted.
    f.settings.APPMODE = AppMode::Accepted;
    // Unlike a missing file, a file without APPMODE resets the mode to AgreementPending even
    // though it was Accepted.
    EXPECT_EQ(f.read("WIN_LEFT = 3\r\n"), 0);
    EXPECT_EQ(f.settings.APPMODE, AppMode::AgreementPending);
}

TEST(SaveStartupFile, WritesTheTenLinesAndReadsBack)
{
    Fixture f;
    // A negative left is written unchanged, and ICONDLGSTARTUP is written under the key
    // ICONDLGVISIBLE as -1 for true.
    f.settings.BOUNDS = QRect(-5, 12, 1000, 990);
    f.settings.ICONDLGSTARTUP = true;
    f.settings.APPMODE = AppMode::Accepted;
    f.settings.SAVESTARTUPFILE(f.file());
    EXPECT_EQ(f.tmp.read("StartUp.ini"), QByteArray("WIN_LEFT = -5\r\n"
                                                    "WIN_TOP = 12\r\n"
                                                    "WIN_WIDTH = 1000\r\n"
                                                    "WIN_HEIGHT = 990\r\n"
                                                    "ICONDLGVISIBLE = -1\r\n"
                                                    "APPMODE = 1\r\n"
                                                    "BACKCOLOR = clWindow\r\n"
                                                    "MENUCOLOR = clWindow\r\n"
                                                    "SELECTCOLOR = clMoneyGreen\r\n"
                                                    "MOVECOLOR = clInactiveCaption\r\n"));

    // Bounds within the limits come back as they were.
    f.settings.BOUNDS = QRect(120, 30, 900, 950);
    f.settings.ICONDLGSTARTUP = false;
    f.colours.BACKCOLOR = Colours::RGB(227, 156, 60);
    f.settings.SAVESTARTUPFILE(f.file());
    // A second fixture reads the saved text, so nothing from f's own fields can carry over into
    // the check.
    Fixture g;
    g.tmp.write("StartUp.ini", f.tmp.read("StartUp.ini"));
    EXPECT_EQ(g.settings.OPENSTARTUPFILE(g.file()), AppMode::Accepted);
    EXPECT_EQ(g.settings.BOUNDS, QRect(120, 30, 900, 950));
    EXPECT_FALSE(g.settings.ICONDLGVISIBLE);
    EXPECT_EQ(g.colours.BACKCOLOR, Colours::RGB(227, 156, 60));
}

TEST(SaveRunningFile, OneLine)
{
    TempFolder tmp;
    // Static: it needs no settings object and writes a single line.
    StartupSettings::SAVERUNNINGFILE(tmp.file("Kitchora.run"));
    EXPECT_EQ(tmp.read("Kitchora.run"), QByteArray("Kitchora\r\n"));
}
