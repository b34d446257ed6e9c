#include "application.h"

#include <QLabel>

int main(int argc, char **argv)
{
    KitchoraApplication app(argc, argv);
    QLabel window(QStringLiteral("キッチョラ"));
    window.setWindowTitle(QStringLiteral("キッチョラ Ver1.0.2.1"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
