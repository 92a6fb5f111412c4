#pragma once

#include <QString>
#include <atomic>

class ComponenteDownload;

// Finished flag shared by the whole application: cleared by whoever starts a
// waited step, set by the download's end and error notifications and by the
// end of the network search. Set from worker threads too, hence atomic.
extern std::atomic_bool Finalizado;

// The application's one download component (created on first use); its end
// and error notifications set the finished flag.
ComponenteDownload& componenteDownload();

// Fetches base address + `caminhoDownload` into `arquivoLocal` and processes
// events until the transfer has ended. Waits first for a transfer still
// running. The caller judges success by looking at the file.
void BaixaEEspera(const QString& caminhoDownload, const QString& arquivoLocal);
