#pragma once
// The box records of the custom-drawn strips: the search box and the
// colour-theme chooser (MyBoxSet) and the command strip of the page view
// (MySwBox). Plain data; the surfaces lay them out and draw them. They live
// here because the page editor switches the strip's SELECTITEM too.
#include "colour.h"
#include "geometry.h"

#include <QString>
#include <QStringList>
#include <QVector>

struct MyBoxSet {
    QVector<TRect> BOX;
    QStringList CAP;
    QVector<qint32> STYLE;
    QVector<qint32> IMAGEID;
    QVector<qint32> MOVEID;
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
    QVector<qint32> IMAGEID;
    QVector<qint32> STYLE;
    qint32 COUNT = 0;
    qint32 MOVEITEM = -1;
    qint32 SELECTITEM = -1;
};
