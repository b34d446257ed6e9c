#pragma once
// Where a user's action starts (a command, a click on a row, a drop, a key,
// a start argument, the close), it runs through RunUserAction: an error that
// ends the action is shown in an error box and goes no further, so that no
// exception crosses Qt's event dispatch and the window goes on working.
#include <QString>
#include <functional>

class Dialogs;

// Runs ACTION; an error that ends it is shown through DIALOGS. False when an
// error ended it.
bool RunUserAction(Dialogs &dialogs, const std::function<void()> &action) noexcept;

// Shows the message of an error that ended a user's action. An error while
// showing it goes to standard error.
void ReportUserActionError(Dialogs &dialogs, const QString &message) noexcept;
