#include "uHeadless.h"

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    PrepareHeadlessPlatform();
    QApplication app(argc, argv);
    // Texts use the user's decimal separator: the tests pin one ("," here; some switch to ".").
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
