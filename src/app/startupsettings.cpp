#include "startupsettings.h"

#include "common/colour.h"
#include "common/desktop.h"
#include "common/errors.h"
#include "common/numbers.h"
#include "common/textfile.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <limits>

namespace {

// A colour value, or nothing when the text is not colour text.
bool ParseColour(const QString &text, TColor *value)
{
    try {
        *value = TextToColour(text);
        return true;
    } catch (const ConversionError &) {
        return false;
    }
}

} // namespace

AppMode StartupSettings::OPENSTARTUPFILE(const QString &FILENAME)
{
    if (!QFileInfo(FILENAME).isFile())
        return AppMode::AgreementPending;
    const QStringList lines = ReadTextLines(FILENAME);

    APPMODE = AppMode::AgreementPending;
    qint32 left = BOUNDS.left();
    qint32 top = BOUNDS.top();
    qint32 width = BOUNDS.width();
    qint32 height = BOUNDS.height();
    bool widthRead = false;
    bool heightRead = false;

    // The upper limits follow the work area as it is when the value is met.
    auto limitWidth = [this](qint32 w) { return qMin(w, m_desktop.workArea().width() - 20); };
    auto limitHeight = [this](qint32 h) { return qMin(h, m_desktop.workArea().height() - 40); };

    for (const QString &line : lines) {
        const QString key = COPYSTRTOSTR(line, QString(), QStringLiteral("="));
        const QString value = COPYSTRTOSTR(line, QStringLiteral("="), QStringLiteral("#"));
        qint32 n = 0;
        bool b = false;
        TColor c = 0;
        // A value that cannot be read leaves its key as it was.
        if (key == QLatin1String("WIN_LEFT")) {
            if (ParseNumber(value, &n))
                left = n;
        } else if (key == QLatin1String("WIN_TOP")) {
            if (ParseNumber(value, &n))
                top = n;
        } else if (key == QLatin1String("WIN_WIDTH")) {
            if (ParseNumber(value, &n)) {
                width = limitWidth(n);
                widthRead = true;
            }
        } else if (key == QLatin1String("WIN_HEIGHT")) {
            if (ParseNumber(value, &n)) {
                height = limitHeight(n);
                heightRead = true;
            }
        } else if (key == QLatin1String("ICONDLGVISIBLE")) {
            if (ParseBoolean(value, &b))
                ICONDLGVISIBLE = b;
        } else if (key == QLatin1String("APPMODE")) {
            if (ParseNumber(value, &n))
                APPMODE = AppMode(n);
        } else if (key == QLatin1String("BACKCOLOR")) {
            if (ParseColour(value, &c))
                m_colours.BACKCOLOR = c;
        } else if (key == QLatin1String("MENUCOLOR")) {
            if (ParseColour(value, &c))
                m_colours.MENUCOLOR = c;
        }
    }

    // A size missing from the file keeps the one the window had, within the
    // same work-area limits.
    if (!widthRead)
        width = limitWidth(width);
    if (!heightRead)
        height = limitHeight(height);
    left = qMax(left, 0);
    top = qMax(top, 0);
    width = qMax(width, 760);
    height = qMax(height, 760);
    // Left and top have no upper limit, but the window's right and bottom
    // edges must still be numbers.
    left = qMin(left, std::numeric_limits<qint32>::max() - width);
    top = qMin(top, std::numeric_limits<qint32>::max() - height);
    BOUNDS = QRect(left, top, width, height);
    return APPMODE;
}

QStringList StartupSettings::startupLines() const
{
    return {
        QStringLiteral("WIN_LEFT = %1").arg(BOUNDS.left()),
        QStringLiteral("WIN_TOP = %1").arg(BOUNDS.top()),
        QStringLiteral("WIN_WIDTH = %1").arg(BOUNDS.width()),
        QStringLiteral("WIN_HEIGHT = %1").arg(BOUNDS.height()),
        QStringLiteral("ICONDLGVISIBLE = %1").arg(ICONDLGSTARTUP ? -1 : 0),
        QStringLiteral("APPMODE = %1").arg(qint32(APPMODE)),
        QStringLiteral("BACKCOLOR = ") + ColourToText(m_colours.BACKCOLOR),
        QStringLiteral("MENUCOLOR = ") + ColourToText(m_colours.MENUCOLOR),
        QStringLiteral("SELECTCOLOR = ") + ColourToText(m_colours.SELECTCOLOR),
        QStringLiteral("MOVECOLOR = ") + ColourToText(m_colours.MOVECOLOR),
    };
}

void StartupSettings::SAVESTARTUPFILE(const QString &FILENAME) const
{
    WriteTextLines(FILENAME, startupLines());
}

void StartupSettings::SAVERUNNINGFILE(const QString &FILENAME)
{
    // Written in place, not replaced: the run-lock is held on this file, and
    // a new file under the name would be one nobody holds.
    QFile file(FILENAME);
    const QByteArray line = "Kitchora\r\n";
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(line) != line.size() || !file.flush())
        throw FileError(QStringLiteral("「%1」を書き込めません: %2").arg(FILENAME, file.errorString()));
}

QString StartupSettings::moveAside(const QString &FILENAME)
{
    const QString base = FILENAME + QStringLiteral(".unreadable");
    for (int n = 1; n <= 100; ++n) {
        const QString target = n == 1 ? base : base + QStringLiteral("-%1").arg(n);
        // A rename never replaces what is there: an earlier one stays too.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        // Renamed in place, never copied: the file may be a pipe or huge.
        if (std::rename(QFile::encodeName(FILENAME).constData(), QFile::encodeName(target).constData()) == 0)
            return target;
        if (!QFileInfo::exists(target))
            return QString(); // not for want of a free name
    }
    return QString();
}
