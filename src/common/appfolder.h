#pragma once
// Where the program keeps its data, and its scratch folders.
#include <QString>

// The folder that holds DATA, TEMP, "StartUp.ini" and "Kitchora.run": the
// executable's own folder when files can be written there (a portable copy),
// else the user's data folder (an installed copy). Empty when neither can be
// written.
QString ChooseAppFolder(const QString &executableFolder, const QString &userDataFolder);

// Whether files can be created in the folder; creates it when missing.
bool CanWriteIn(const QString &folder);

// Deletes everything inside the folder and keeps the folder. Never follows a
// symbolic link: a folder that is itself a link is left alone (false), links
// inside it are removed as links. A scratch folder that a running process
// holds (ScratchFolder) is left as it is. False when something could not be
// deleted.
bool EmptyFolder(const QString &folder);

// A scratch folder of this process's own inside a parent folder (TEMP): made
// at the first call to path(), locked while this process lives, so that
// another process emptying the parent leaves it alone, and removed with
// everything in it when the object goes or remove() is called.
class ScratchFolder {
public:
    explicit ScratchFolder(const QString &parent = QString()) : m_parent(parent) {}
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    // Where the folder is made; changing it removes a folder already made.
    void setParent(const QString &parent);
    const QString &parent() const { return m_parent; }

    // The folder, made and locked at the first call. Throws FileError when
    // it cannot be made.
    QString path();
    bool made() const { return m_fd >= 0; }
    // Removes the folder with its content and lets the lock go.
    void remove();

private:
    QString m_parent;
    QString m_path;
    int m_fd = -1;
};
