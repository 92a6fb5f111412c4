#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

// RAVELO_MEDE_INICIO=1: once `janela` has been painted for the first time,
// prints "<monotonic clock ns> <CPU time µs>" on stdout and ends the program
// (the start-up benchmark, which runs a bare Qt program the same way).
inline void medeInicioAtePrimeiraPintura(QWidget* janela) {
    if (!qEnvironmentVariableIsSet("RAVELO_MEDE_INICIO"))
        return;
    class Filtro : public QObject {
    public:
        using QObject::QObject;
        bool eventFilter(QObject* objeto, QEvent* evento) override {
            if (evento->type() == QEvent::Paint && !m_visto) {
                m_visto = true;
                // Queued: the figures are taken after this paint has finished.
                QTimer::singleShot(0, this, [] {
                    timespec agora{};
                    clock_gettime(CLOCK_MONOTONIC, &agora);
                    rusage uso{};
                    getrusage(RUSAGE_SELF, &uso);
                    const long long cpu = (uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) * 1000000LL +
                                          uso.ru_utime.tv_usec + uso.ru_stime.tv_usec;
                    std::printf("%lld %lld\n", agora.tv_sec * 1000000000LL + agora.tv_nsec, cpu);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                });
            }
            return QObject::eventFilter(objeto, evento);
        }

    private:
        bool m_visto = false;
    };
    janela->installEventFilter(new Filtro(janela));
}
