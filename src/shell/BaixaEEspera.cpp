/*
 * Turns an asynchronous download into a call that returns once the transfer ends, while events
 * keep running. One component, created on first use, serves each request; its end and error
 * signals raise the shared flag that the waiting loop polls.
 */
#include "shell/BaixaEEspera.h"

#include "data/Configuracao.h"
#include "shell/Download.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <functional>

std::atomic_bool Finalizado{false};

namespace {
ComponenteDownload* g_componente = nullptr;

void liberaComponente() {
    delete g_componente;
    g_componente = nullptr;
}

// Returns from processEvents now and then even if no event arrives.
void processaAte(const std::function<bool()>& fim) {
    QTimer vigia;
    // Without this 100 ms tick, a flag raised on the worker thread could go unnoticed until
    // another event woke the loop.
    vigia.start(100);
    while (!fim())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
} // namespace

ComponenteDownload& componenteDownload() {
    if (!g_componente) {
        g_componente = new ComponenteDownload;
        QObject::connect(g_componente, &ComponenteDownload::terminado,
                         [](bool) { Finalizado = true; });
        // The error notification arrives on the worker thread.
        QObject::connect(
            g_componente, &ComponenteDownload::falhou, g_componente,
            [](const QString&) { Finalizado = true; }, Qt::DirectConnection);
        // Post routines run as the application object is destroyed, so the component goes before
        // static destruction.
        qAddPostRoutine(liberaComponente);
    }
    return *g_componente;
}

void BaixaEEspera(const QString& caminhoDownload, const QString& arquivoLocal) {
    ComponenteDownload& download = componenteDownload();
    // Each requested file is really fetched: the previous transfer ends first.
    processaAte([&] { return !download.ocupado(); });
    // Must come before inicia(): clearing the flag afterwards could erase an early failure and
    // leave the wait below endless.
    Finalizado = false;
    download.defineOrigem(QUrl(configuracao::baseDownload() + caminhoDownload));
    download.defineDestino(arquivoLocal);
    download.defineTempoLimite(configuracao::tempoLimiteDownloadMs());
    download.inicia();
    processaAte([] { return Finalizado.load(); });
}
