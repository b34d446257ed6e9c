/*
 * Answers the Dialogs calls when no user is present. The save question gets Yes, and a plain
 * informing message is printed on standard error with Ok. Any other message, chooser or print call
 * records its text in unexpected and returns a refusing answer, so the calling code carries on.
 * raiseUnexpected later turns the first recorded text into the command's error.
 */
#include "tooldialogs.h"

#include "common/errors.h"

#include <cstdio>

namespace {

// Compared for exact equality, line breaks included; any other wording falls through to the
// unexpected case.
const QString kSaveQuestion = QStringLiteral("表示されているレシピは変更されています\n\r変更を保存しますか？");

} // namespace

QString OneLine(const QString &text)
{
    // Line breaks are normalised first, so the "\n\r" pairs split like single breaks.
    QString out = NormaliseLineBreaks(text);
    out.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // Empty pieces are skipped, so a trailing break or a blank line adds no extra blank.
    const QStringList parts = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char(' '));
}

void ToolDialogs::raiseUnexpected()
{
    if (unexpected.isEmpty())
        return;
    // Copied before clearing, so the list is empty when the exception leaves and a later call
    // reports only new texts.
    const QString first = unexpected.first();
    unexpected.clear();
    throw KitchoraError(first);
}

MessageResult ToolDialogs::message(MessageKind kind, const QString &text, MessageButtons buttons)
{
    if (kind == MessageKind::Confirmation && buttons == MessageButtons::YesNo && text == kSaveQuestion)
        return MessageResult::Yes;
    if (kind == MessageKind::Information && buttons == MessageButtons::Ok) {
        // It only informs (a photo that cannot be shown and is kept): the
        // user reads it on standard error, and the command goes on.
        const QByteArray line = QStringLiteral("kitchora-tool: %1\n").arg(OneLine(text)).toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
        return MessageResult::Ok;
    }
    unexpected << OneLine(text);
    // No for a YesNo question, so nothing is confirmed by default.
    return buttons == MessageButtons::YesNo ? MessageResult::No : MessageResult::Ok;
}

std::optional<TColor> ToolDialogs::chooseColour(TColor, const QList<TColor> &)
{
    unexpected << QStringLiteral("色の選択はコマンドからはできません。");
    return std::nullopt;
}

std::optional<FontSpec> ToolDialogs::chooseFont(const FontSpec &)
{
    unexpected << QStringLiteral("フォントの選択はコマンドからはできません。");
    return std::nullopt;
}

std::optional<FileChoice> ToolDialogs::openFile(const QString &, int)
{
    unexpected << QStringLiteral("ファイルの選択はコマンドからはできません。");
    return std::nullopt;
}

std::optional<FileChoice> ToolDialogs::openPicture(const QString &, int)
{
    unexpected << QStringLiteral("写真の選択はコマンドからはできません。");
    return std::nullopt;
}

std::optional<FileChoice> ToolDialogs::saveFile(const QString &, int, const QString &)
{
    unexpected << QStringLiteral("保存先の選択はコマンドからはできません。");
    return std::nullopt;
}

bool ToolDialogs::print(QPrinter &)
{
    unexpected << QStringLiteral("印刷はコマンドからはできません。");
    return false;
}
