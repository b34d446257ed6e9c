// The main of the test programs of the widget-free libraries: a QGuiApplication, offscreen,
// with the program's font substitutions, so that fonts measure as they do in
// the program.
#include "common/font.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // What the index derives for this computer goes to the user's cache
    // folder: the tests' own, in the build folder, for them and the
    // programs they start.
    qputenv("XDG_CACHE_HOME", KITCHORA_TEST_CACHE_DIR);
    QGuiApplication app(argc, argv);
    InstallFontSubstitutions();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
