#pragma once

#include "ui/Aplicacao.h"

#include <QLocale>
#include <QTest>

// main() of a test: the application object with the default error handler,
// in the firm's locale (decimal comma, dd/MM/yyyy).
#define RAVELO_TEST_MAIN(Classe)                                                                   \
    int main(int argc, char** argv) {                                                              \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                        \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));                        \
        Aplicacao app(argc, argv);                                                                 \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        Classe teste;                                                                              \
        return QTest::qExec(&teste, argc, argv);                                                   \
    }
