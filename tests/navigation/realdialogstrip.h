#pragma once
// The page's command strip as the window has it, answered by the real Qt
// dialogs (the rig's own strip answers through scripted ones), for the
// tests that drive a real file dialog.
#include "navfixture.h"
#include "widgets/qtdialogs.h"

#include <QLabel>
#include <QLineEdit>

struct RealDialogStrip {
    RealDialogStrip(Nav &n, View view)
        : real(&n.window), strip(&n.window), search(&n.window),
          notice(&n.window), tabs{{&strip, &search, &notice, &n.noticeTimer, &n.viewArea},
                                  n.page,
                                  n.store,
                                  n.index,
                                  n.archive,
                                  n.output,
                                  n.colours,
                                  real,
                                  n.desktop}
    {
        n.follow(tabs);
        tabs.setView(view);
        tabs.DESIGNTAB();
        tabs.DRAWTAB();
    }

    QtDialogs real;
    PictureBox strip;
    QLineEdit search;
    QLabel notice;
    TabBar tabs;
};
