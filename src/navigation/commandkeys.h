#pragma once
// The keys of the strip's commands: the window binds them and the hint of
// each button names its key.
#include "tabbar.h"

#include <QKeySequence>
#include <QString>

namespace CommandKeys {

// The key of strip item ITEM (a PageCommand or a SearchBoxItem) in VIEW;
// an empty sequence for an item without one.
QKeySequence key(View VIEW, qint32 ITEM);

// The print preview: the print command's key with Shift.
QKeySequence printPreview();

// `hint` followed by the item's key, as the hint box shows it; `hint`
// unchanged for an item without a key.
QString hintWithKey(const QString &hint, View VIEW, qint32 ITEM);

} // namespace CommandKeys
