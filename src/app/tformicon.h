#pragma once
// The desktop-shortcut offer.
#include <QDialog>
#include <QStringList>

class Desktop;
class QCheckBox;
class QLabel;
class QPushButton;

class TFormIcon : public QDialog {
    Q_OBJECT
public:
    // `executable` is the program the shortcut starts.
    TFormIcon(Desktop &desktop, const QString &executable, QWidget *parent = nullptr);

    QLabel *iconImage = nullptr;
    QLabel *questionText = nullptr;
    QCheckBox *dontAskAgainBox = nullptr; // "以後このダイアログを表示しない"
    QPushButton *yesButton = nullptr;     // "はい"
    QPushButton *noButton = nullptr;      // "いいえ"

    // "はい": makes the shortcut, ticks the box, closes.
    void yesButtonClick();
    // "いいえ": closes; the box stays as the user left it.
    void noButtonClick();

    // Creates or replaces the desktop entry NAME + ".desktop" in the user's
    // desktop folder, starting TARGETPATH with ARGUMENTS in the target's own
    // folder, marked executable. Throws FileError when it cannot be written.
    void CREATEDESKTOPSHORTCUT(const QString &TARGETPATH, const QStringList &ARGUMENTS, const QString &NAME);

private:
    Desktop &m_desktop;
    QString m_executable;
};
