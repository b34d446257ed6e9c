// The one main of every test program: Qt runs offscreen, so tests need no
// display, on CI and on a desktop alike. The shell's tests run under the
// program's own application object, so that its error boundary is the one
// under test.
#include "common/font.h"

#ifdef KITCHORA_TEST_APPLICATION
#include "app/application.h"
using TestApplication = KitchoraApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // The offscreen platform's own options (a screens file) are kept.
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // What the index derives for this computer goes to the user's cache
    // folder: the tests' own, in the build folder, for them and the
    // programs they start.
    qputenv("XDG_CACHE_HOME", KITCHORA_TEST_CACHE_DIR);
    TestApplication app(argc, argv);
    InstallFontSubstitutions();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
