/*
 * Maps an item of a view's strip to its keyboard shortcut and builds a button's hint with that key
 * added. Page strip items are looked up by their PageCommand value. In the list view only the
 * search box's Help item has a key. Items without a key get an empty sequence, and hintWithKey
 * then returns their hint unchanged.
 */
#include "commandkeys.h"

QKeySequence CommandKeys::key(View VIEW, qint32 ITEM)
{
    if (VIEW == View::Page) {
        // ITEM is read as a PageCommand; Delete, Tool, ThemeChooser and any value outside the enum
        // fall to the default branch and get no key.
        switch (static_cast<PageCommand>(ITEM)) {
        case PageCommand::Help:
            return QKeySequence(Qt::Key_F1);
        case PageCommand::SaveToFile:
            return QKeySequence(Qt::CTRL | Qt::Key_E);
        case PageCommand::OpenFile:
            return QKeySequence(Qt::CTRL | Qt::Key_O);
        case PageCommand::Print:
            return QKeySequence(Qt::CTRL | Qt::Key_P);
        case PageCommand::NewRecipe:
            return QKeySequence(Qt::CTRL | Qt::Key_N);
        case PageCommand::Save:
            return QKeySequence(Qt::CTRL | Qt::Key_S);
        default:
            return QKeySequence();
        }
    }
    if (VIEW == View::List && ITEM == ItemIndex(SearchBoxItem::Help))
        return QKeySequence(Qt::Key_F1);
    return QKeySequence();
}

QKeySequence CommandKeys::printPreview()
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P);
}

QString CommandKeys::hintWithKey(const QString &hint, View VIEW, qint32 ITEM)
{
    const QKeySequence k = key(VIEW, ITEM);
    if (hint.isEmpty() || k.isEmpty())
        return hint;
    // NativeText spells the key the way the platform's own menus do, so the hint matches what the
    // user presses.
    QString keys = k.toString(QKeySequence::NativeText);
    if (VIEW == View::Page && ITEM == ItemIndex(PageCommand::Print)) // with Shift the preview
        keys += QStringLiteral(", プレビュー ") + printPreview().toString(QKeySequence::NativeText);
    return hint + QStringLiteral(" (") + keys + QLatin1Char(')');
}
