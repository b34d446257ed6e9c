#pragma once
// The start of a run, before the window shows: the data and scratch folders,
// the run-lock, the start-up settings and the window's place. What could not
// be done as it should is kept as a notice, told at the first activation.
#include "runlock.h"
#include "startupsettings.h"

#include "common/appfolder.h"
#include "common/appstate.h"

#include <QSize>
#include <QString>

class Desktop;

class StartUp {
public:
    StartUp(const AppFolders &folders, StartupSettings &settings, Desktop &desktop);
    StartUp(const StartUp &) = delete;
    StartUp &operator=(const StartUp &) = delete;

    // DATA made, the run-lock taken and, when this run holds it, TEMP
    // emptied for this run's scratch folder. The lock is taken before TEMP
    // is emptied, so that a refused second start leaves the running copy's
    // files alone. Throws FileError when DATA or TEMP cannot be made.
    void takeFolders();
    // The settings from "StartUp.ini" over the defaults (a window of CLIENT
    // at the top centre); a first run, or an agreement never accepted, is
    // placed as a first run and asks for the agreement.
    void readSettings(QSize client);
    // The run-lock file's line, written into the file this run holds.
    void writeRunFile();
    // The end of the run: the scratch folder and the run-lock file go and
    // the lock is let go.
    void end();

    QString RUNFILENAME;
    // Another running copy holds the run-lock.
    bool DUPLICATIONRUN = false;
    RunLock runLock;
    // This run's own folder for unpacking archives, inside TEMP (or, when
    // TEMP is a symbolic link, inside the system's temporary folder).
    ScratchFolder scratch;
    // The agreement is still to be shown in this run.
    bool STARTUPDLG = false;
    // Told once, at the first activation: TEMP is a symbolic link.
    QString tempNotice;
    // Told once, at the first activation: "StartUp.ini" could not be read.
    QString settingsNotice;

private:
    void placeFirstRun();
    // Whether a usable part of the window's bounds lies on some screen.
    bool boundsOnScreen() const;

    const AppFolders &folders;
    StartupSettings &settings;
    Desktop &m_desktop;
};
