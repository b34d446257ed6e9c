#pragma once
// A main window over a temporary program folder, with scripted dialogs, a
// fake desktop and scripted presses for its own modal dialogs.
#include "app/tformdlg.h"
#include "app/tformicon.h"
#include "app/tformmain.h"
#include "support/fakedesktop.h"
#include "support/scripteddialogs.h"
#include "support/tempfolder.h"

#include <QCheckBox>
#include <QPushButton>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using ModalAction = std::function<void(QDialog &)>;

// The warning of a second start, for a program file named "kitchora".
inline QString DuplicateWarning()
{
    return QStringLiteral(
        "キッチョラは、既に起動しています。\n\r二重起動するとレシピファイルが破損するときがあります。\n\r"
        "但し、二重起動でないのにもかかわらず、このメッセージが出る場合は、kitchoraと同じフォルダにある「 "
        "Kitchora.run 」 ファイルを削除して起動して下さい。");
}

// Presses a button of the shown dialog, as the user would.
inline ModalAction Press(const char *button)
{
    return [button](QDialog &d) {
        d.show();
        QPushButton *b = d.findChild<QPushButton *>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    };
}

// Ticks the shortcut offer's box, then presses a button.
inline ModalAction TickAndPress(const char *button)
{
    return [button](QDialog &d) {
        d.show();
        d.findChild<QCheckBox *>(QStringLiteral("dontAskAgainBox"))->setChecked(true);
        d.findChild<QPushButton *>(QLatin1String(button))->click();
    };
}

// Closes the dialog by its title-bar button.
inline ModalAction TitleBarClose()
{
    return [](QDialog &d) {
        d.show();
        d.close();
    };
}

struct Shell {
    TempFolder tmp;
    ScriptedDialogs dialogs;
    FakeDesktop desktop;
    LaunchPlace place;
    std::unique_ptr<TFormMain> form;
    std::deque<ModalAction> modal;
    QStringList shown; // class names of the modal dialogs shown, in order

    explicit Shell(const QString &appFolder = QString())
    {
        place.appFolder = appFolder.isEmpty() ? tmp.path() : appFolder;
        place.executable = tmp.file("kitchora");
        desktop.desktop = tmp.file("Desktop");
        QDir().mkpath(desktop.desktop);
    }

    // A run of the program: a new window over the same folder, started.
    TFormMain &start(const QStringList &arguments = {})
    {
        make(arguments);
        form->FormCreate();
        return *form;
    }

    // A new window over the same folder, not yet started.
    TFormMain &make(const QStringList &arguments = {})
    {
        form.reset();
        place.arguments = arguments;
        form = std::make_unique<TFormMain>(dialogs, desktop, place);
        dialogs.onModal = [this](QDialog &d) {
            shown << QString::fromLatin1(d.metaObject()->className());
            if (modal.empty()) {
                ADD_FAILURE() << "unscripted dialog " << d.metaObject()->className();
                return;
            }
            ModalAction a = modal.front();
            modal.pop_front();
            a(d);
            EXPECT_FALSE(d.isVisible()) << "the dialog stayed open";
        };
        return *form;
    }

    QString ini() const { return QString::fromUtf8(tmp.read("StartUp.ini")); }
    QStringList iniLines() const { return ini().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts); }
    bool locked() const { return QFileInfo::exists(tmp.file("Kitchora.run")); }
};
