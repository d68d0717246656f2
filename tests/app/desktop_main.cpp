// The desktop tests run in real windows on a private X server, under the desktop program's
// own application object (its default error display is part of what they test).

#include "XServer.h"
#include "uAplicacion.h"
#include "uEscritorio.h"
#include "uHeadless.h"

#include <QLocale>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

// Qt's X platform asks the session bus for the desktop's settings; the D-Bus library keeps a
// buffer of that to the end of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

// A test program may ask for another screen: a size in device pixels and a scale factor (a
// laptop at 150 %).
#ifndef PASTELERIAS_SCREEN_WIDTH
#define PASTELERIAS_SCREEN_WIDTH 1600
#define PASTELERIAS_SCREEN_HEIGHT 1000
#endif

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    if (!listing && !StartPrivateXServer(PASTELERIAS_SCREEN_WIDTH, PASTELERIAS_SCREEN_HEIGHT)) {
        std::fprintf(stderr, "Xvfb did not start: install the xvfb package (scripts/setup does)\n");
        return 1;
    }
#ifdef PASTELERIAS_SCALE_FACTOR
    qputenv("QT_SCALE_FACTOR", PASTELERIAS_SCALE_FACTOR);
#endif
    PrepareHeadlessPlatform();
    TAplicacion app(argc, argv);
    PrepararAplicacionEscritorio();
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
