#pragma once
// The box records of the custom-drawn strips: the search box and the
// colour-theme chooser (MyBoxSet) and the command strip of the page view
// (MySwBox). Plain data; the surfaces lay them out and draw them.
#include "colour.h"
#include "geometry.h"
#include "icons.h"

#include <QString>
#include <QStringList>
#include <QVector>

// How a strip item is framed and how it reacts to the pointer.
enum class FrameStyle : qint32 {
    None = 0,        // a caption only
    RoundBox = 2,    // a rounded frame that is not a button (the search entry's)
    Switch = 3,      // a framed button
    NoneSwitch = 4,  // a button framed only while hovered or selected
    InnerSwitch = 5, // a button inside another item's frame (the search button)
};

struct MyBoxSet {
    QVector<TRect> BOX;
    QStringList CAP;
    QVector<FrameStyle> STYLE;
    QVector<Icon> IMAGEID;
    QVector<Icon> MOVEID; // the icon shown while hovered
    QVector<TColor> COLOR;
    QVector<TColor> FONTCOLOR;
    qint32 COUNT = 0;
    qint32 MOVEITEM = -1;
    qint32 SELECTITEM = -1;
};

struct MySwBox {
    QVector<TRect> BOX;
    QStringList CAP;
    QStringList KEY;
    QVector<Icon> IMAGEID;
    QVector<FrameStyle> STYLE;
    qint32 COUNT = 0;
    qint32 MOVEITEM = -1;
    qint32 SELECTITEM = -1;
};
