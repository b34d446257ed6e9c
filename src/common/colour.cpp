/*
 * Maps TColor values to and from text through one name table built on first use, and turns them
 * into QColor for painting. The table holds the basic named colours, system colours 0–24 and
 * 26–31, and up to four names per palette role encoded as negative values. ColourToText and
 * TextToColour search the table in order, so the first match wins. ResolveColour decodes the same
 * encodings: plain 0x00BBGGRR values, 0x800000nn system colours, and negative role values read
 * from the palette.
 */
#include "colour.h"

#include "errors.h"
#include "numbers.h"

#include <QGuiApplication>
#include <QPalette>
#include <array>
#include <utility>
#include <vector>

namespace {

struct NamedColour {
    NamedColour(const char *text, TColor colour) : name(QString::fromLatin1(text)), value(colour) {}
    NamedColour(QString text, TColor colour) : name(std::move(text)), value(colour) {}
    QString name;
    TColor value;
};

// The names are in the same order as roleOf's roles, so index i names roles[i]. Foreground is
// WindowText and Background is Window.
const char *const kRoleNames[14] = {"Foreground", "Button", "Light",      "Midlight",       "Dark",
                                    "Mid",        "Text",   "BrightText", "ButtonText",     "Base",
                                    "Background", "Shadow", "Highlight",  "HighlightedText"};

const std::vector<NamedColour> &table()
{
    // Built once, on the first call, and shared by every lookup after it.
    static const std::vector<NamedColour> names = [] {
        using namespace Colours;
        std::vector<NamedColour> t = {
            {"clBlack", clBlack},
            {"clMaroon", clMaroon},
            {"clGreen", clGreen},
            {"clOlive", clOlive},
            {"clNavy", clNavy},
            {"clPurple", clPurple},
            {"clTeal", clTeal},
            {"clGray", clGray},
            {"clSilver", clSilver},
            {"clRed", clRed},
            {"clLime", clLime},
            {"clYellow", clYellow},
            {"clBlue", clBlue},
            {"clFuchsia", clFuchsia},
            {"clAqua", clAqua},
            {"clWhite", clWhite},
            {"clMoneyGreen", clMoneyGreen},
            {"clSkyBlue", clSkyBlue},
            {"clCream", clCream},
            {"clMedGray", clMedGray},
            {"clNone", clNone},
            {"clDefault", clDefault},
        };
        const char *const system[25] = {
            "clScrollBar",    "clBackground",     "clActiveCaption", "clInactiveCaption", "clMenu",
            "clWindow",       "clWindowFrame",    "clMenuText",      "clWindowText",      "clCaptionText",
            "clActiveBorder", "clInactiveBorder", "clAppWorkspace",  "clHighlight",       "clHighlightText",
            "clBtnFace",      "clBtnShadow",      "clGrayText",      "clBtnText",         "clInactiveCaptionText",
            "clBtnHighlight", "cl3DDkShadow",     "cl3DLight",       "clInfoText",        "clInfoBk"};
        // System colours 0 to 24 are named in their numeric order.
        for (int i = 0; i < 25; ++i)
            t.push_back({system[i], SystemColour(i)});
        const char *const more[6] = {
            "clHotLight", "clGradientActiveCaption", "clGradientInactiveCaption", "clMenuHighlight", "clMenuBar",
            "clForm"};
        // Number 25 gets no name; these six are system colours 26 to 31.
        for (int i = 0; i < 6; ++i)
            t.push_back({more[i], SystemColour(26 + i)});
        for (int i = 0; i < 14; ++i) {
            const QString role = QString::fromLatin1(kRoleNames[i]);
            // clBackground and clHighlight already name system colours, so the plain role name is
            // left out for these two roles. Their clNormal, clDisabled and clActive forms stay.
            if (role != QLatin1String("Background") && role != QLatin1String("Highlight"))
                t.push_back({QLatin1String("cl") + role, -1 - i});
            t.push_back({QLatin1String("clNormal") + role, -33 - i});
            t.push_back({QLatin1String("clDisabled") + role, -65 - i});
            t.push_back({QLatin1String("clActive") + role, -97 - i});
        }
        return t;
    }();
    return names;
}

QPalette::ColorRole roleOf(int i)
{
    static const QPalette::ColorRole roles[14] = {
        QPalette::WindowText, QPalette::Button, QPalette::Light,      QPalette::Midlight,       QPalette::Dark,
        QPalette::Mid,        QPalette::Text,   QPalette::BrightText, QPalette::ButtonText,     QPalette::Base,
        QPalette::Window,     QPalette::Shadow, QPalette::Highlight,  QPalette::HighlightedText};
    // i must lie in 0..13; it is not checked.
    return roles[i];
}

QPalette palette()
{
    // Without a GUI application object, a default-constructed QPalette is used.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::palette() : QPalette();
}

QColor fromValue(TColor c)
{
    // The low byte is red, then green, then blue, and the top byte is ignored: RGB(1, 2, 3) is
    // 0x030201 and becomes QColor(1, 2, 3).
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QColor systemColour(int n)
{
    const QPalette p = palette();
    switch (n) {
    case 0:
        return QColor(200, 200, 200); // scroll bar
    case 1:
        return QColor(0, 0, 0); // desktop
    case 2:
        return QColor(153, 180, 209); // active caption
    case 3:
        return QColor(191, 205, 219); // inactive caption
    case 4:
        return p.color(QPalette::Window); // menu
    case 5:
        return p.color(QPalette::Base); // window (the background of text areas)
    case 6:
        return QColor(100, 100, 100); // window frame
    case 7:
        return p.color(QPalette::WindowText); // menu text
    case 8:
        return p.color(QPalette::Text); // window text
    case 9:
        return QColor(0, 0, 0); // caption text
    case 10:
        return QColor(180, 180, 180); // active border
    case 11:
        return QColor(244, 247, 252); // inactive border
    case 12:
        return QColor(171, 171, 171); // application workspace
    case 13:
        return p.color(QPalette::Highlight);
    case 14:
        return p.color(QPalette::HighlightedText);
    case 15:
        return p.color(QPalette::Button); // button face
    case 16:
        return p.color(QPalette::Mid); // button shadow
    case 17:
        return p.color(QPalette::Disabled, QPalette::Text);
    case 18:
        return p.color(QPalette::ButtonText);
    case 19:
        return QColor(0, 0, 0); // inactive caption text
    case 20:
        return p.color(QPalette::Light); // button highlight
    case 21:
        return p.color(QPalette::Shadow);
    case 22:
        return p.color(QPalette::Midlight);
    case 23:
        return p.color(QPalette::ToolTipText);
    case 24:
        return p.color(QPalette::ToolTipBase);
    case 26:
        return QColor(0, 102, 204); // hot light
    case 27:
        return QColor(185, 209, 234); // gradient active caption
    case 28:
        return QColor(215, 228, 242); // gradient inactive caption
    case 29:
        return p.color(QPalette::Highlight); // menu highlight
    case 30:
        return p.color(QPalette::Window); // menu bar
    case 31:
        return p.color(QPalette::Window); // form
    default:
        return p.color(QPalette::Window);
    }
}

} // namespace

int ColourNameCount()
{
    return static_cast<int>(table().size());
}

QString ColourNameAt(int index, TColor *value)
{
    // at() throws std::out_of_range for an index outside the table.
    const NamedColour &n = table().at(static_cast<size_t>(index));
    if (value)
        *value = n.value;
    return n.name;
}

QString ColourToText(TColor colour)
{
    // A value with no entry is written as its unsigned form in eight upper-case hexadecimal
    // digits: RGB(1, 2, 3) becomes $00030201.
    for (const NamedColour &n : table())
        if (n.value == colour)
            return n.name;
    return QStringLiteral("$%1").arg(static_cast<quint32>(colour), 8, 16, QLatin1Char('0')).toUpper();
}

TColor TextToColour(const QString &text)
{
    // Names are tried first, ignoring case. Only text that matches no name goes to ParseInteger,
    // and when that fails the ConversionError quotes the text.
    for (const NamedColour &n : table())
        if (n.name.compare(text, Qt::CaseInsensitive) == 0)
            return n.value;
    qint32 value = 0;
    if (!ParseInteger(text, &value))
        throw ConversionError(QStringLiteral("\"%1\" は色の値ではありません").arg(text));
    return value;
}

QColor ResolveColour(TColor colour)
{
    // clNone paints fully transparent, and clDefault paints as system colour 5, the background of
    // text areas.
    if (colour == Colours::clNone)
        return QColor(Qt::transparent);
    if (colour == Colours::clDefault)
        return systemColour(5);
    if (colour < 0) {
        const quint32 u = static_cast<quint32>(colour);
        // A top byte of 0x80 marks a system colour, with its number in the low byte: 0x8000000F is
        // 15, the button face. Role values from -1 to -110 have a top byte of 0xFF, so they never
        // match here.
        if ((u & 0xFF000000u) == 0x80000000u)
            return systemColour(static_cast<int>(u & 0xFF));
        // Role values turned positive: -39 gives k = 39, which is role 6, Text, in the normal
        // group.
        const int k = -colour; // 1..14 role, 33..46 normal, 65..78 disabled, 97..110 active
        const QPalette p = palette();
        if (k >= 1 && k <= 14)
            return p.color(roleOf(k - 1));
        // The normal and active forms both read the Active colour group. Any negative value
        // outside the four ranges gives black.
        if (k >= 33 && k <= 46)
            return p.color(QPalette::Active, roleOf(k - 33));
        if (k >= 65 && k <= 78)
            return p.color(QPalette::Disabled, roleOf(k - 65));
        if (k >= 97 && k <= 110)
            return p.color(QPalette::Active, roleOf(k - 97));
        return QColor(0, 0, 0);
    }
    return fromValue(colour);
}
