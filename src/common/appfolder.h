#pragma once
// Where the program keeps its data, and the scratch-folder clean-up.
#include <QString>

// The folder that holds DATA, TEMP, "StartUp.ini" and "Kitchora.run": the
// executable's own folder when files can be written there (a portable copy),
// else the user's data folder (an installed copy). Empty when neither can be
// written.
QString ChooseAppFolder(const QString &executableFolder, const QString &userDataFolder);

// Whether files can be created in the folder; creates it when missing.
bool CanWriteIn(const QString &folder);

// Deletes everything inside the folder and keeps the folder. Symbolic links
// are removed, never followed. False when something could not be deleted.
bool EmptyFolder(const QString &folder);
