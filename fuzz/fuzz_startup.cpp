// "StartUp.ini" from any bytes: the bounds always come out within their
// limits, and what is read is written back and read again unchanged.
#include "fuzzsupport.h"

#include "app/startupsettings.h"
#include "support/fakedesktop.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::StartQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FakeDesktop desktop;
    AppColours colours;
    StartupSettings settings(colours, desktop);
    const QString path = fuzz::WriteInput(QStringLiteral("StartUp.ini"), data, size);

    const AppMode result = settings.OPENSTARTUPFILE(path);
    FUZZ_CHECK(result == settings.APPMODE);
    const QRect b = settings.BOUNDS;
    const QRect area = desktop.workArea();
    FUZZ_CHECK(b.left() >= 0 && b.top() >= 0);
    FUZZ_CHECK(b.width() >= 760 && b.height() >= 760);
    FUZZ_CHECK(b.width() <= qMax(760, area.width() - 20) && b.height() <= qMax(760, area.height() - 40));

    // What the program writes at close it reads back the same at the next start.
    const QString again = fuzz::Scratch() + QStringLiteral("/StartUp-again.ini");
    settings.SAVESTARTUPFILE(again);
    AppColours colours2;
    StartupSettings settings2(colours2, desktop);
    FUZZ_CHECK(settings2.OPENSTARTUPFILE(again) == settings.APPMODE);
    FUZZ_CHECK(settings2.BOUNDS == b);
    FUZZ_CHECK(settings2.ICONDLGVISIBLE == settings.ICONDLGSTARTUP);
    FUZZ_CHECK(colours2.BACKCOLOR == colours.BACKCOLOR && colours2.MENUCOLOR == colours.MENUCOLOR);
    return 0;
}
