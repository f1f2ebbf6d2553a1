#pragma once

#include "tests/support/ovtestenvironment.h"

#include <QTest>

#ifdef QT_WIDGETS_LIB
#include <QApplication>
using OvTestApplication = QApplication;
#else
#include <QCoreApplication>
using OvTestApplication = QCoreApplication;
#endif

/// Like QTEST_MAIN, inside an OvTest::Environment.
#define OV_TEST_MAIN(TestClass) \
    int main(int argc, char **argv) \
    { \
        const OvTest::Environment environment; \
        OvTestApplication application(argc, argv); \
        TestClass test; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&test, argc, argv); \
    }
