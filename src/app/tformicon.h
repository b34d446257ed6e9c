#pragma once
// The desktop-shortcut offer.
#include <QDialog>
#include <QStringList>

class Desktop;
class Dialogs;
class QCheckBox;
class QLabel;
class QPushButton;

class TFormIcon : public QDialog {
    Q_OBJECT
public:
    // `executable` is the program the shortcut starts; a shortcut that
    // cannot be made is told through `dialogs`.
    TFormIcon(Dialogs &dialogs, Desktop &desktop, const QString &executable, QWidget *parent = nullptr);

    QLabel *iconImage = nullptr;
    QLabel *questionText = nullptr;
    QCheckBox *dontAskAgainBox = nullptr; // "以後このダイアログを表示しない"
    QPushButton *yesButton = nullptr;     // "はい"
    QPushButton *noButton = nullptr;      // "いいえ"

    // "はい": makes the shortcut, ticks the box, closes. A shortcut that
    // cannot be made is shown as an error and the offer stays open.
    void yesButtonClick();
    // "いいえ": closes; the box stays as the user left it.
    void noButtonClick();

    // Creates or replaces the desktop entry NAME + ".desktop" in the user's
    // desktop folder, starting TARGETPATH with ARGUMENTS in the target's own
    // folder, marked executable. Throws FileError when it cannot be written.
    void CREATEDESKTOPSHORTCUT(const QString &TARGETPATH, const QStringList &ARGUMENTS, const QString &NAME);

private:
    Dialogs &m_dialogs;
    Desktop &m_desktop;
    QString m_executable;
};
