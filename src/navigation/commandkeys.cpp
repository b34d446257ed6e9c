#include "commandkeys.h"

QKeySequence CommandKeys::key(qint32 VIEW, qint32 ITEM)
{
    if (VIEW == 1) {
        switch (ITEM) {
        case 0: // help
            return QKeySequence(Qt::Key_F1);
        case 1: // save to a file
            return QKeySequence(Qt::CTRL | Qt::Key_E);
        case 2: // open a recipe file
            return QKeySequence(Qt::CTRL | Qt::Key_O);
        case 3: // print
            return QKeySequence(Qt::CTRL | Qt::Key_P);
        case 5: // new recipe
            return QKeySequence(Qt::CTRL | Qt::Key_N);
        case 6: // save
            return QKeySequence(Qt::CTRL | Qt::Key_S);
        default:
            return QKeySequence();
        }
    }
    if (VIEW == 0 && ITEM == 4) // help
        return QKeySequence(Qt::Key_F1);
    return QKeySequence();
}

QKeySequence CommandKeys::printPreview()
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P);
}

QString CommandKeys::hintWithKey(const QString &hint, qint32 VIEW, qint32 ITEM)
{
    const QKeySequence k = key(VIEW, ITEM);
    if (hint.isEmpty() || k.isEmpty())
        return hint;
    QString keys = k.toString(QKeySequence::NativeText);
    if (VIEW == 1 && ITEM == 3) // print; with Shift the preview
        keys += QStringLiteral(", プレビュー ") + printPreview().toString(QKeySequence::NativeText);
    return hint + QStringLiteral(" (") + keys + QLatin1Char(')');
}
