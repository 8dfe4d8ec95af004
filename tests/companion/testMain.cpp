// The companion tests run without a screen, with their settings, cache and runtime folders
// in a temporary folder of their own, under the companion's organisation and name.
#include "testCompanion.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QTemporaryDir* gHome = nullptr;
}

// Qt, its platform plug-in and WebKit keep process-lifetime allocations they never free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt5\nleak:libqoffscreen\nleak:libfontconfig\nleak:libglib\nleak:libgobject\n"
           "leak:libgio\nleak:libicu\nleak:libEGL\nleak:libGLX\nleak:libgallium\nleak:libdbus\n";
}

QString testHome() {
    return gHome->path();
}

int main(int argc, char** argv) {
    QTemporaryDir home;
    gHome = &home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (home.path() + "/runtime").toLocal8Bit());
    QDir().mkpath(home.path() + "/runtime");
    QFile::setPermissions(home.path() + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Orbly");
    QCoreApplication::setApplicationName("Orbly Glint");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
